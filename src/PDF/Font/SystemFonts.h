#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "FontSupport/SystemFontLocator.h"

namespace plx::SDF {
class Obj;
}

namespace plx::FontSupport {
class SystemFontFace;
}

namespace plx::PDF {
class FontImpl;
}

namespace plx::PDF::Fnt {

// System fonts as substitutes of fonts without a usable program: what to look for among
// the installed fonts, and the metrics, advances and outlines of the face found, all in
// 1000-unit glyph space. The face belongs to the font that substitutes with it.

// The request that describes `font` (see FontSupport::SystemFontRequest): the family and
// weight of its descriptor (/FontFamily, /FontWeight clamped to 100..900) or else its base
// name, normalised; ForceBold without a weight asks for 900, a bold style word for 700; a
// family beginning with "Times" is sought as TimesNewRoman; the character set from the
// font's kind, symbolic flag, encoding and CJK ordering, or its /_CharSet. Raises the
// object layer's errors for a composite font without /CIDSystemInfo or /Ordering and for
// a /FontWeight that is no number.
FontSupport::SystemFontRequest FindSystemFont(FontImpl& font);

// The installed font that the process-wide locator finds for `font`, opened; null when it
// finds none or the file does not open.
std::shared_ptr<FontSupport::SystemFontFace> CreateSystemFont(FontImpl& font);

// Fills `descriptor` from the face (/Type, /Ascent, /Descent, /FontBBox, /ItalicAngle,
// /Flags: 4 and fixed pitch and italic, /CapHeight the line cell's height, /StemV half the
// average width, /AvgWidth, /MaxWidth) and sets the font dictionary's /DW to /MaxWidth.
void GetSystemFontMetrics(const FontSupport::SystemFontFace& face, SDF::Obj& descriptor,
                          SDF::Obj& font_dict);

// The advance of a character (or glyph index) in the face, truncated toward zero; 0 when
// it cannot be measured. A character the face lacks measures its glyph 0.
int32_t GetSystemGlyphWidth(const FontSupport::SystemFontFace& face, uint32_t c,
                            bool is_glyph_index);

// The outline of a character (or glyph index) in the face, in the glyph outline form with
// y negated. A glyph whose advance is wider than `width` (the PDF's) is compressed
// horizontally to fit; a narrower one is centred, never stretched. False when the glyph
// does not load.
bool GetSystemGlyphOutline(const FontSupport::SystemFontFace& face, uint32_t c, bool is_glyph_index,
                           double width, std::vector<uint8_t>& oprs, std::vector<double>& pts,
                           bool conics2cubics);

} // namespace plx::PDF::Fnt
