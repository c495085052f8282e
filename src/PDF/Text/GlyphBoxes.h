#pragma once

#include <array>
#include <cstdint>

#include "PDF/Text/BoxGeometry.h"

namespace plx::SDF {
class Obj;
struct DocImplCaches;
} // namespace plx::SDF

namespace plx::PDF {

struct TextState;

// Measures what a Type 3 glyph procedure paints: the engine walks the procedure with its
// content reader.
class Type3GlyphMeasurer {
public:
    // The box, in the procedure's space, of what `procedure` of font `font_dict` paints; false
    // when it paints nothing.
    virtual bool MeasureType3Glyph(SDF::Obj* font_dict, SDF::Obj* procedure, Box& box) = 0;

protected:
    ~Type3GlyphMeasurer() = default;
};

// The boxes of one-byte codes of the last few fonts used, as the document's cache gave them:
// the glyph loop finds them here without the cache's lock and hash. Fonts are identified by
// their dictionaries, so the boxes serve one document: Clear between pages.
class RecentGlyphBoxes {
public:
    void Clear();
    // True when (font, code) is held; `box` and `has_outline` then as GetGlyphBBox gave them.
    bool Find(const SDF::Obj* font, uint32_t code, Box& box, bool& has_outline) const;
    void Add(const SDF::Obj* font, uint32_t code, const Box& box, bool has_outline);

private:
    static constexpr size_t kFonts = 8;
    struct Slot {
        const SDF::Obj* font = nullptr;
        std::array<uint8_t, 256> known{}; // 0 unknown, 1 blank, 2 drawn
        std::array<Box, 256> boxes;
    };
    std::array<Slot, kFonts> m_slots;
    size_t m_next = 0; // the slot a new font takes
};

// The box of the glyph of `code` in the state's font, in glyph space: true with the box of
// its outline (widened to start at the origin and to reach its advance), false for a blank
// with the box of its advance. Boxes are looked up in, and added to, the document's cache
// (`cache` may be null: then every glyph is measured).
bool GetGlyphBBox(SDF::DocImplCaches* cache, const TextState& state, uint32_t code, Box& box,
                  Type3GlyphMeasurer& type3);

} // namespace plx::PDF
