#include "PDF/Text/WordFrag.h"

namespace plx::PDF {

void WordFrag::AddGlyph(const GlyphRecord& glyph, const Box& placement,
                        const Common::Quad& page_quad, double baseline_y) {
    if (count == 0) {
        box = placement;
        quad = page_quad;
    } else {
        GrowBox(box, placement);
        Common::UnionQuads(quad.data(), page_quad.data(), 1);
    }
    last_box = placement;
    baseline = baseline_y;
    mp_store->push_back(glyph);
    ++count;
}

} // namespace plx::PDF
