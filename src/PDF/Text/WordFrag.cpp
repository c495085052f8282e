/*
 * Grows a word fragment glyph by glyph, in step with the page's glyph store.
 */
#include "PDF/Text/WordFrag.h"

namespace plx::PDF {

void WordFrag::AddGlyph(const GlyphRecord& glyph, double y, const Box& placement, double baseline_y,
                        bool mark) {
    // Clear leaves the old box in place, so the first glyph replaces it.
    if (count == 0) {
        box = placement;
        marks_only = mark;
    } else {
        GrowBox(box, placement);
        marks_only = marks_only && mark;
    }
    last_box = placement;
    baseline = baseline_y;
    mp_store->push_back(glyph, y);
    ++count;
}

} // namespace plx::PDF
