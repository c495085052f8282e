/*
 * Measures a FreeType face in thousandths of an em, for a font descriptor and for single character
 * advances. The descriptor is filled in two passes: design values scaled by arithmetic, then
 * glyphs loaded after the face has been sized to 1000 units per em. That size stays on the face,
 * so advances asked for afterwards come out in the same units. Both entry points hold the FreeType
 * mutex throughout, since they share the face's size and its one glyph slot.
 */
#include "PDF/Font/Program/FaceMetrics.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <mutex>
#include <string>

#include "Common/Exception.h"
#include "FontSupport/FreeTypeMutex.h"
#include "PDF/Font/Program/GlyphOutline.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/NumberCast.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Fnt {

namespace {

// The glyph of a character through the selected map, or the glyph index itself when the
// face has no map; its metrics at the face's size, or null when it does not load.
const FT_Glyph_Metrics* LoadCharMetrics(FT_Face face, uint32_t code, uint32_t unmapped_glyph) {
    // The result points into the face's glyph slot, which the next load overwrites, so a caller
    // must read it before asking for another character.
    const FT_UInt glyph = face->charmap ? FT_Get_Char_Index(face, code) : unmapped_glyph;
    if (glyph >= static_cast<FT_UInt>(face->num_glyphs)) return nullptr;
    if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) != 0) return nullptr;
    return &face->glyph->metrics;
}

} // namespace

bool FreeTypeGetCharAdvance(FT_FaceRec_* face, uint32_t code, uint32_t& advance) {
    std::lock_guard<std::mutex> lock(FT::GetFreeTypeMutex());
    const uint32_t glyph = GetSymbolAwareCharIndex(face, code);
    // A character no lookup finds has index 0 here, so it gets the missing glyph's advance rather
    // than false.
    if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) != 0) return false;
    // A negative advance (a damaged program) counts as none.
    advance = SDF::ToUInt32(static_cast<float>(face->glyph->metrics.horiAdvance) / 64.0f);
    return true;
}

bool FreeTypeInitFontDescriptor(FT_FaceRec_* face, SDF::Obj* descriptor) {
    std::lock_guard<std::mutex> lock(FT::GetFreeTypeMutex());
    const int64_t units = face->units_per_EM == 0 ? 1000 : face->units_per_EM;
    // Integer division drops the fraction toward zero: at 2048 units per em, 1434 becomes 700
    // (1434000 / 2048 = 700.2).
    auto scaled = [units](int64_t value) { return static_cast<double>(value * 1000 / units); };

    descriptor->PutName(SDF::e_Type, SDF::e_FontDescriptor);
    if (face->family_name) {
        std::string name;
        for (const char* p = face->family_name; *p; ++p) {
            if (*p != ' ') name.push_back(*p);
        }
        if (!name.empty()) descriptor->PutName(SDF::e_FontName, name.c_str());
    }
    const double ascent = scaled(face->ascender);
    descriptor->PutNumber(SDF::e_Ascent, ascent);
    descriptor->PutNumber(SDF::e_Descent, scaled(face->descender));
    SDF::Obj* bbox = descriptor->PutArray(SDF::e_FontBBox);
    bbox->PushBackNumber(scaled(face->bbox.xMin));
    bbox->PushBackNumber(scaled(face->bbox.yMin));
    bbox->PushBackNumber(scaled(face->bbox.xMax));
    bbox->PushBackNumber(scaled(face->bbox.yMax));
    descriptor->PutNumber(SDF::e_ItalicAngle, 0);
    int flags = 4;
    if (FT_IS_FIXED_WIDTH(face)) flags += 1;
    if (face->style_flags & FT_STYLE_FLAG_ITALIC) flags += 64;
    descriptor->PutNumber(SDF::e_Flags, flags);

    // 64000 is 1000 points in 26.6 fixed point, and at 72 dpi a point is a pixel, so the em is
    // 1000 pixels and a metric of 35584 reads as 35584 / 64 = 556.
    const FT_Error error = FT_Set_Char_Size(face, 64000, 64000, 72, 72);
    PLX_VERIFY_AS(!error, "!error", "There was an error reading the font");
    const FT_Glyph_Metrics* x_upper = LoadCharMetrics(face, 'X', 'X');
    descriptor->PutNumber(SDF::e_CapHeight,
                          x_upper ? static_cast<double>(x_upper->height / 64) : ascent);
    const FT_Glyph_Metrics* l_lower = LoadCharMetrics(face, 'l', 'l');
    descriptor->PutNumber(SDF::e_StemV, l_lower ? static_cast<double>(l_lower->width / 64) : 0);
    const double max_width = scaled(face->max_advance_width);
    descriptor->PutNumber(SDF::e_MaxWidth, max_width);
    const FT_Glyph_Metrics* x_lower = LoadCharMetrics(face, 'x', 0);
    descriptor->PutNumber(SDF::e_AvgWidth,
                          x_lower ? static_cast<double>(x_lower->horiAdvance / 64) : max_width);
    return true;
}

} // namespace plx::PDF::Fnt
