#pragma once

#include <cstddef>
#include <cstdint>

#include "PDF/Font/StandardFontWidths.h"

namespace plx::PDF::Fnt {

// One glyph of a standard font's built-in program: its name, its advance and the box of its
// unscaled outline's points (x1, y1, x2, y2 in design units, 1000 per em, y growing
// downwards as in glyph outlines); `drawn` is false for an outline without points.
struct StandardGlyph {
    const char* name;
    int16_t advance;
    bool drawn;
    int16_t x1, y1, x2, y2;
};

// The glyphs of one standard font, sorted by name (byte order), and the position in that
// order of the program's glyph 0, which stands for every name the program lacks.
struct StandardGlyphList {
    const StandardGlyph* glyphs;
    size_t count;
    size_t first;
};

// By standard-font code, generated from the programs the resource document holds
// (StandardGlyphData.cpp).
extern const StandardGlyphList kStandardGlyphs[kStandardFontCount];

// The glyph of `name` in standard font `code` (0..13), as the program finds a glyph by name:
// `named` true for a glyph of that name, false with glyph 0 when the program has none (or
// the name is that of glyph 0). `name` must not be null.
const StandardGlyph& FindStandardGlyph(size_t code, const char* name, bool& named);

} // namespace plx::PDF::Fnt
