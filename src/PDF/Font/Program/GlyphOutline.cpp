/*
 * Turns glyph outlines of a FreeType face into two lists, operator codes and x, y coordinates with
 * y negated. LoadGlyphOutline finds and loads the glyph, DecomposeOutline has FreeType call the
 * segment callbacks in contour order, and these append to the lists through the shared
 * OutlineDecomposition. Operators and points are only added, so what a caller had in the lists
 * stays, and a failure partway can leave extra entries behind.
 */
#include "PDF/Font/Program/GlyphOutline.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "FontSupport/FreeTypeException.h"

namespace plx::PDF::Fnt {

namespace {

OutlineDecomposition& StateOf(void* user) {
    return *static_cast<OutlineDecomposition*>(user);
}

void AddPoint(OutlineDecomposition& state, double x, double y) {
    state.pts->push_back(x);
    state.pts->push_back(y);
}

// No scaling, no hinting, no bitmap, linear design advances.
constexpr FT_Int32 kUnscaledLoad =
    FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_LINEAR_DESIGN;

} // namespace

int OutlineMoveTo(const FT_Vector_* to, void* user) {
    OutlineDecomposition& state = StateOf(user);
    // FreeType reports no end of contour, so the start of the next one closes the one before;
    // DecomposeOutline closes the last.
    if (!state.oprs->empty()) state.oprs->push_back(e_closepath);
    state.oprs->push_back(e_moveto);
    state.cur_x = static_cast<double>(to->x);
    state.cur_y = -static_cast<double>(to->y);
    AddPoint(state, state.cur_x, state.cur_y);
    return 0;
}

int OutlineLineTo(const FT_Vector_* to, void* user) {
    OutlineDecomposition& state = StateOf(user);
    state.oprs->push_back(e_lineto);
    state.cur_x = static_cast<double>(to->x);
    state.cur_y = -static_cast<double>(to->y);
    AddPoint(state, state.cur_x, state.cur_y);
    return 0;
}

int OutlineConicTo(const FT_Vector_* control, const FT_Vector_* to, void* user) {
    OutlineDecomposition& state = StateOf(user);
    const double cx = static_cast<double>(control->x);
    const double cy = -static_cast<double>(control->y);
    const double x = static_cast<double>(to->x);
    const double y = -static_cast<double>(to->y);
    if (state.conics2cubics) {
        state.oprs->push_back(e_cubicto);
        // The equivalent cubic has its controls two thirds of the way from each end to the
        // quadratic control. In stored coordinates, from (0, 0) with control (30, -60) to (60, 0),
        // they are (20, -40) and (40, -40).
        AddPoint(state, (cx * 2 + state.cur_x) / 3, (cy * 2 + state.cur_y) / 3);
        AddPoint(state, (cx * 2 + x) / 3, (cy * 2 + y) / 3);
    } else {
        state.oprs->push_back(e_conicto);
        AddPoint(state, cx, cy);
    }
    AddPoint(state, x, y);
    // Moved only now, because the first control above is computed from the segment's start.
    state.cur_x = x;
    state.cur_y = y;
    return 0;
}

int OutlineCubicTo(const FT_Vector_* control1, const FT_Vector_* control2, const FT_Vector_* to,
                   void* user) {
    OutlineDecomposition& state = StateOf(user);
    state.oprs->push_back(e_cubicto);
    AddPoint(state, static_cast<double>(control1->x), -static_cast<double>(control1->y));
    AddPoint(state, static_cast<double>(control2->x), -static_cast<double>(control2->y));
    state.cur_x = static_cast<double>(to->x);
    state.cur_y = -static_cast<double>(to->y);
    AddPoint(state, state.cur_x, state.cur_y);
    return 0;
}

bool DecomposeOutline(FT_Outline_* outline, std::vector<uint8_t>& oprs, std::vector<double>& pts,
                      bool conics2cubics) {
    static const FT_Outline_Funcs kFuncs = {
        OutlineMoveTo, OutlineLineTo, OutlineConicTo, OutlineCubicTo, 0, 0};
    OutlineDecomposition state{&oprs, &pts, conics2cubics};
    if (FT_Outline_Decompose(outline, &kFuncs, &state) != 0) return false;
    // An outline without contours gets this closepath too: one operator and no points.
    oprs.push_back(e_closepath);
    return true;
}

uint32_t GetSymbolAwareCharIndex(FT_FaceRec_* face, uint32_t code) {
    FT_UInt glyph = FT_Get_Char_Index(face, code);
    // 0x41 is tried as 0xF041, 0xF141 and 0xF241; when none is mapped the answer is 0, the missing
    // glyph, which LoadGlyphOutline then loads like any other index.
    for (uint32_t offset : {0xF000u, 0xF100u, 0xF200u}) {
        if (glyph != 0) break;
        glyph = FT_Get_Char_Index(face, code + offset);
    }
    return glyph;
}

bool LoadGlyphOutline(FT_FaceRec_* face, uint32_t code, bool is_glyph_index, double width,
                      std::vector<uint8_t>& oprs, std::vector<double>& pts, bool conics2cubics) {
    if (!face) return false;
    const uint32_t glyph = is_glyph_index ? code : GetSymbolAwareCharIndex(face, code);
    if (glyph >= static_cast<uint32_t>(face->num_glyphs)) return false;
    if (FT_Load_Glyph(face, glyph, kUnscaledLoad) != 0) return false;
    FT_GlyphSlot slot = face->glyph;
    if (!slot) PLX_FT_RAISE("Failed to load glyph", FT_Err_Invalid_Slot_Handle);
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    const size_t first_point = pts.size();
    if (!DecomposeOutline(&slot->outline, oprs, pts, conics2cubics)) return false;
    if (face->units_per_EM == 0) return false;
    const double glyph_width = static_cast<double>(slot->metrics.width) / face->units_per_EM;
    // Both widths are in ems: a `width` of 500 against a glyph 2048 units wide at 2048 per em
    // gives 0.5 / 1, so x is halved. For a glyph of zero width and a `width` not below zero, the
    // factor is infinite or NaN and nothing is scaled.
    const double factor = (width / 1000.0) / glyph_width;
    if (factor < 1.0) {
        for (size_t i = first_point; i < pts.size(); i += 2) pts[i] *= factor;
    }
    return true;
}

} // namespace plx::PDF::Fnt
