#pragma once

#include <cstddef>

#include "PDF/Font/GlyphWidthTable.h"

namespace plx::PDF::Fnt {

// The number of standard fonts (codes 0 to 13).
constexpr size_t kStandardFontCount = 14;

// The advance widths of each standard font in 1000-unit glyph space, by standard-font code:
// 315 glyphs for each Latin font, 190 for Symbol, 202 for ZapfDingbats.
extern const GlyphWidthList kStandardFontWidths[kStandardFontCount];

} // namespace plx::PDF::Fnt
