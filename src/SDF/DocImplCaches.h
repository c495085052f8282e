#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "SDF/DocAttachment.h"

namespace plx::SDF {

class Obj;

// The caches that a document keeps for the layers above it, made empty with the document
// and destroyed with it. Text extraction keeps its glyph boxes here: the box of each
// character code of each font that a page of the document has shown (up to kMaxGlyphs at a
// time), so that no glyph outline is decoded twice, and per font the union of those boxes.
//
// Fonts are identified by their dictionaries (borrowed; they belong to the document and
// outlive the cache). Boxes are x1, y1, x2, y2 in the glyph space of their font.
struct DocImplCaches {
    using BoxValue = std::array<double, 4>;

    struct GlyphKey {
        const Obj* font;
        uint32_t code;
        bool operator==(const GlyphKey&) const = default;
    };
    struct GlyphKeyHash {
        size_t operator()(const GlyphKey& key) const {
            // The code varies fastest; multiply it into the pointer's bits.
            return std::hash<const void*>()(key.font) ^ (size_t(key.code) * 0x9E3779B97F4A7C15ull);
        }
    };
    // A glyph is either drawn (it has an outline box) or blank (it has only the box of its
    // advance); the flag tells which.
    struct GlyphEntry {
        BoxValue box;
        bool has_outline;
    };

    // Past this many glyphs (of either map below) the map is emptied and filled again as
    // pages need: every box is measured the same way again. A document's pages show some
    // thousands of glyphs, a CJK document a hundred thousand; a file that shows every code
    // of a new font on each of its pages would otherwise keep all of them (100 fonts of
    // 65,536 codes: 620 MB from a 170 KB file).
    static constexpr size_t kMaxGlyphs = size_t(1) << 18;
    std::unordered_map<GlyphKey, GlyphEntry, GlyphKeyHash> glyph_boxes;
    // Union of the outline boxes of each font; a font without an entry has shown blanks only.
    std::unordered_map<const Obj*, BoxValue> font_boxes;
    // Type 3 glyphs whose advance the font does not give (no width, or no metrics): what
    // their procedure paints, measured once; has_outline false when it paints nothing.
    std::unordered_map<GlyphKey, GlyphEntry, GlyphKeyHash> type3_advances;
    // Held around every lookup and insertion of the glyph-box operations, and while the
    // font-program cache is made.
    std::recursive_mutex lock;
    // The font programs the document's fonts have opened (the font layer's cache, made on
    // first need); it locks itself.
    std::unique_ptr<DocAttachment> font_programs;
    // Which nodes of a deep page tree give the entries its pages inherit (the page layer's
    // record, made under `lock` on first need); it locks itself.
    std::unique_ptr<DocAttachment> inherited_entries;
    // What the document's fonts made of objects they may share (the font layer's record,
    // made under `lock` on first need); it locks itself.
    std::unique_ptr<DocAttachment> shared_readings;
};

} // namespace plx::SDF
