#include "PDF/Text/WordFrag.h"

namespace plx::PDF {

void WordFrag::AddGlyph(const GlyphRecord& glyph, const Box& placement,
                        const Common::Quad& page_quad, double baseline_y) {
    if (glyphs.empty()) {
        box = placement;
        quad = page_quad;
    } else {
        GrowBox(box, placement);
        Common::UnionQuads(quad.data(), page_quad.data(), 1);
    }
    last_box = placement;
    baseline = baseline_y;
    glyphs.push_back(glyph);
}

void WordFrag::Clear() {
    glyphs.clear();
    flags = 0;
}

} // namespace plx::PDF
