#pragma once

#include <cstdint>
#include <memory_resource>
#include <vector>

#include "Common/Matrix2D.h"
#include "Common/Quad.h"
#include "PDF/Text/BoxGeometry.h"

namespace plx::PDF {

// One glyph of a word fragment: one UTF-16 unit of a character (a character mapped to
// several units gives several records with the same box). A page keeps one record for every
// glyph until it is written (millions on the largest pages), so the record holds only what
// cannot be worked out again: the glyph's quadrilateral on the page is its box mapped by the
// run's page matrix (TRun::GetPageQuad), its quadrilateral in text space the box's corners.
struct GlyphRecord {
    Box text_box;          // the glyph's box in text space
    double y = 0;          // the character's origin along y in text space: the glyph matrix is
                           // the run's glyph base moved to it
    char16_t unit = 0;
    uint32_t char_index = 0; // the page's character counter before this character
    uint32_t reserved = 0;   // handed on to the result's per-unit values; no glyph sets it
};

// A run of glyphs of one text element without a blank between them. The layout writes a
// word break before a fragment that has e_word_start.
struct WordFrag {
    enum Flags : uint8_t {
        e_word_start = 1,  // a word starts here (decided when the layout is written)
        e_blank_before = 2,
        e_blank_after = 4,
    };

    WordFrag() = default;
    // Glyphs are kept in `storage` (the engine's page storage, released between pages).
    explicit WordFrag(std::pmr::memory_resource* storage) : glyphs(storage) {}

    // Appends a glyph, whose matrices the caller has checked, with its placement box (in the
    // de-rotated frame of the text) and its quadrilateral on the page: the first one gives
    // the fragment its box and quad, later ones grow them.
    void AddGlyph(const GlyphRecord& glyph, const Box& placement, const Common::Quad& page_quad,
                  double baseline);
    // Forgets the glyphs and flags, keeping the storage.
    void Clear();
    bool IsEmpty() const { return glyphs.empty(); }

    std::pmr::vector<GlyphRecord> glyphs;
    uint8_t flags = 0;
    Box box;
    // The placement box of the last glyph added: where the next glyph is measured from.
    Box last_box;
    double baseline = 0;
    Common::Quad quad{};
};

} // namespace plx::PDF
