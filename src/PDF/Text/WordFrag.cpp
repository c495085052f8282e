#include "PDF/Text/WordFrag.h"

namespace plx::PDF {

void WordFrag::AddGlyph(const GlyphRecord& glyph, double baseline_y) {
    if (glyphs.empty()) {
        box = glyph.box;
        quad = glyph.page_quad;
    } else {
        GrowBox(box, glyph.box);
        Common::UnionQuads(quad.data(), glyph.page_quad.data(), 1);
    }
    baseline = baseline_y;
    glyphs.push_back(glyph);
}

void WordFrag::Clear() {
    glyphs.clear();
    flags = 0;
}

} // namespace plx::PDF
