#pragma once

#include <cstdint>

struct FT_FaceRec_;

namespace plx::SDF {
class Obj;
}

namespace plx::PDF::Fnt {

// Metrics of a substitute font's FreeType face. Both take the process-wide FreeType mutex
// themselves.

// The advance of a character (tried at 0xF000, 0xF100 and 0xF200 above it when the
// selected map lacks it) in the face's current size, in whole units; false when the glyph
// does not load. With the face sized by FreeTypeInitFontDescriptor the advance is in
// 1000-unit glyph space.
bool FreeTypeGetCharAdvance(FT_FaceRec_* face, uint32_t code, uint32_t& advance);

// Fills a font descriptor from the face: /Type, /FontName (the family name without
// blanks), /Ascent, /Descent, /FontBBox, /ItalicAngle 0 and /Flags (symbolic, fixed width,
// italic) scaled to 1000 units per em (a face without units per em counts as 1000); then
// sizes the face at 1000 units per em and measures /CapHeight ("X"), /StemV ("l"),
// /MaxWidth and /AvgWidth ("x"). Raises "There was an error reading the font" when the
// face cannot be sized; the entries of the first step are in place then. Returns true.
bool FreeTypeInitFontDescriptor(FT_FaceRec_* face, SDF::Obj* descriptor);

} // namespace plx::PDF::Fnt
