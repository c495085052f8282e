#include "PDF/Text/WordFrag.h"

#include "Common/Exception.h"

namespace plx::PDF {

void WordFrag::AddGlyph(const GlyphRecord& glyph, double baseline_y,
                        const Common::Matrix2D& glyph_matrix,
                        const Common::Matrix2D& page_matrix) {
    if (glyphs.empty()) {
        box = glyph.box;
        quad = glyph.page_quad;
    } else {
        GrowBox(box, glyph.box);
        Common::UnionQuads(quad.data(), glyph.page_quad.data(), 1);
    }
    if (glyph_matrix.IsZero() || page_matrix.IsZero())
        PLX_RAISE("Glyph mtx uninitialized. Quad/bbox computation is impossible");
    baseline = baseline_y;
    glyphs.push_back(glyph);
}

void WordFrag::Clear() {
    glyphs.clear();
    flags = 0;
}

} // namespace plx::PDF
