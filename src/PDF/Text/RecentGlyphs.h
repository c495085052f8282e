#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "PDF/Text/BoxGeometry.h"

namespace plx::SDF {
class Obj;
}

namespace plx::PDF {

// What the glyph loop needs of a character code in a font, whatever its position: the box
// of its glyph (see GetGlyphBBox) and the UTF-16 units it maps to, ready to become glyphs.
struct GlyphFacts {
    static constexpr uint32_t kMaxUnits = 4;

    Box box;
    bool has_outline = false;
    // A glyph without outline whose code means a character other than white space: text all
    // the same, its advance standing in for its outline.
    bool means_text = false;
    // The code means a combining mark (its first unit), drawn over or under a letter.
    bool mark = false;
    uint32_t unit_count = 0; // at most kMaxUnits
    std::array<char16_t, kMaxUnits> units{};
};

// The facts of one-byte codes of the last few fonts used: the glyph loop finds them here
// without the document cache's lock and hash and without asking the font again. Fonts are
// identified by their dictionaries, so the facts serve one document: Clear between pages.
class RecentGlyphs {
public:
    void Clear();
    // The facts of (font, code) as they were added, or null when they are not held; valid
    // until the next Add or Clear.
    const GlyphFacts* Find(const SDF::Obj* font, uint32_t code) const;
    void Add(const SDF::Obj* font, uint32_t code, const GlyphFacts& facts);

private:
    static constexpr size_t kFonts = 8;
    // The facts of a code, built by Add when it is first known: a new slot touches the
    // memory of the codes its font shows and no more.
    union Entry {
        Entry() {}
        GlyphFacts facts;
    };
    struct Slot {
        const SDF::Obj* font = nullptr;
        std::array<bool, 256> known{};
        std::array<Entry, 256> entries;
    };
    // Made when a font first takes them: a page set in one or two fonts never touches the
    // others' room (about 12 KB each).
    std::array<std::unique_ptr<Slot>, kFonts> m_slots;
    size_t m_next = 0; // the slot a new font takes
};

} // namespace plx::PDF
