#include "PDF/Text/WordFrag.h"

namespace plx::PDF {

void WordFrag::AddGlyph(const GlyphRecord& glyph, const Box& placement, double baseline_y) {
    if (count == 0)
        box = placement;
    else
        GrowBox(box, placement);
    last_box = placement;
    baseline = baseline_y;
    mp_store->push_back(glyph);
    ++count;
}

} // namespace plx::PDF
