#pragma once

#include <cstdint>

#include "PDF/Text/BoxGeometry.h"
#include "PDF/Text/GlyphStore.h"

namespace plx::PDF {

// The word fragment being gathered: a run of glyphs of one text element without a blank
// between them, the last records of the page's glyph store. TRun::AddFragment makes it part
// of a run, marking its first and last glyph; the layout writes a word break before a
// fragment whose first glyph has GlyphRecord::e_word_start.
struct WordFrag {
    // The glyphs go to `store`, which must outlive the fragment.
    explicit WordFrag(GlyphStore& store) : mp_store(&store), first(store.size()) {}

    // Appends a glyph, whose matrices the caller has checked, with its character's origin
    // along y in text space and its placement box (in the de-rotated frame of the text): the
    // first one gives the fragment its box, later ones grow it.
    // `mark` tells a combining mark (see marks_only).
    void AddGlyph(const GlyphRecord& glyph, double y, const Box& placement, double baseline,
                  bool mark = false);
    // Starts a new fragment after the store's last glyph, without flags.
    void Clear() {
        first = mp_store->size();
        count = 0;
        flags = 0;
        marks_only = false;
    }
    bool IsEmpty() const { return count == 0; }

    GlyphStore* mp_store;
    // The fragment's glyphs: `count` records of the store from `first`.
    uint32_t first;
    uint32_t count = 0;
    // GlyphRecord::e_blank_before and e_spacing_start, given to the first glyph, and
    // e_blank_after, given to the last.
    uint8_t flags = 0;
    // Every glyph of the fragment is a combining mark.
    bool marks_only = false;
    Box box;
    // The placement box of the last glyph added: where the next glyph is measured from.
    Box last_box;
    double baseline = 0;
    // The origin of the fragment's first glyph along its line, in the frame of the text; set
    // by the glyph loop.
    double pen_x = 0;
    // How far along the line the blank read before the fragment's first glyph reaches for
    // that glyph to cover it (TextExtractorImpl::BlankCover); set with pen_x.
    double blank_cover = 0;
};

} // namespace plx::PDF
