#pragma once

#include <cstdint>
#include <memory_resource>
#include <vector>

#include "Common/Matrix2D.h"
#include "Common/Quad.h"
#include "PDF/Text/BoxGeometry.h"

namespace plx::PDF {

// One glyph of a word fragment: one UTF-16 unit of a character (a character mapped to
// several units gives several records with the same boxes).
struct GlyphRecord {
    Box box;               // placement box, in the de-rotated frame of the text
    double x = 0, y = 0;   // the character's origin in text space: the glyph matrix is the
                           // run's glyph base with this translation
    Common::Quad page_quad{}; // corners on the page
    Common::Quad text_quad{}; // corners in text space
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

    // Appends a glyph, whose matrices the caller has checked: the first one gives the
    // fragment its box and quad, later ones grow them.
    void AddGlyph(const GlyphRecord& glyph, double baseline);
    // Forgets the glyphs and flags, keeping the storage.
    void Clear();
    bool IsEmpty() const { return glyphs.empty(); }

    std::pmr::vector<GlyphRecord> glyphs;
    uint8_t flags = 0;
    Box box;
    double baseline = 0;
    Common::Quad quad{};
};

} // namespace plx::PDF
