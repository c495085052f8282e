#include "PDF/Text/GlyphBoxes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Common/AlmostEqual.h"
#include "PDF/Content/ElementGeometry.h"
#include "PDF/Font/FontImpl.h"
#include "PDF/Text/GlyphBoxCache.h"
#include "PDF/Text/TextState.h"

namespace plx::PDF {

namespace {

bool ComputeOutlineBox(const Font& font, uint32_t code, Box& box) {
    box = Box();
    Box b;
    double table[4];
    switch (font.GetImpl()->GetGlyphBoxFromTable(code, table)) {
    case FontImpl::TableBox::e_blank:
        return false;
    case FontImpl::TableBox::e_drawn:
        // A standard glyph's box comes from the built-in table: no program is decoded.
        b = Box{table[0], table[1], table[2], table[3]};
        break;
    case FontImpl::TableBox::e_measure: {
        // Reused between glyphs: an outline is decoded once per font and code anyway.
        thread_local std::vector<uint8_t> ops;
        thread_local std::vector<double> points;
        font.GetGlyphPath(code, ops, points, true);
        if (ops.empty() || points.empty()) return false;
        if (!CalcPathBBox(points.data(), points.size(), b.x1, b.y1, b.x2, b.y2, ops.data(),
                          ops.data() + ops.size()))
            return false;
        break;
    }
    }
    // A glyph of lines or points only (no area) draws nothing that text could be seen by.
    if (Common::AlmostEqual(std::fabs(b.y2 - b.y1) * std::fabs(b.x2 - b.x1), 0)) return false;
    box = b;
    return true;
}

bool ComputeGlyphBBox(const TextState& state, uint32_t code, Box& box, Type3GlyphMeasurer& type3) {
    if (state.font_type != Font::e_Type3) return ComputeOutlineBox(state.font, code, box);
    box = Box();
    SDF::Obj* procedure = state.font.GetType3GlyphStream(code);
    if (!procedure) return false;
    return type3.MeasureType3Glyph(state.font_dict, procedure, box);
}

} // namespace

bool GetGlyphBBox(SDF::DocImplCaches* cache, const TextState& state, uint32_t code, Box& box,
                  Type3GlyphMeasurer& type3) {
    bool has_outline = false;
    if (cache && FindGlyphBox(*cache, state.font_dict, code, box, has_outline)) return has_outline;
    has_outline = ComputeGlyphBBox(state, code, box, type3);
    // Type 3 widths are already in the procedures' glyph space; other fonts' widths are in
    // thousandths of an em and their outlines in font units.
    const double width = state.font.GetWidth(code);
    const double advance =
        state.font_type == Font::e_Type3 ? width : width / 1000 * state.units_per_em;
    box.x1 = 0;
    box.x2 = std::max(box.x2, advance);
    if (cache) {
        if (has_outline)
            AddGlyphBox(*cache, state.font_dict, code, box);
        else
            AddBlankGlyph(*cache, state.font_dict, code, box);
    }
    return has_outline;
}

} // namespace plx::PDF
