#pragma once

#include <cstdint>

#include "PDF/Font/Encodings.h"

namespace plx::PDF::Fnt {

class GlyphWidthTable;

// The record of one of the 14 standard fonts: name, built-in encoding, metrics in 1000-unit
// glyph space and the glyph-width table. The width table is null outside library
// initialisation (InitStandardFontWidths to ReleaseStandardFontWidths); a user that finds
// it null treats the library as not initialised.
struct Base14Font {
    const char* name;
    const GlyphNameTable* encoding;
    int16_t ascent;
    int16_t descent;
    int16_t llx;
    int16_t lly;
    int16_t urx;
    int16_t ury;
    const GlyphWidthTable* widths;
};

// The units per em of every standard font's built-in program: each one's font matrix
// scales by a thousandth.
constexpr uint16_t kStandardUnitsPerEm = 1000;

// The record of a standard-font code (0 Times-Roman ... 13 ZapfDingbats), its width table
// built on this first request while the library is initialised; any other code raises "The
// font is not Standard Font".
const Base14Font& GetBase14Font(int code);

// Makes the 14 glyph-width tables available, each built when its font is first asked for;
// part of library initialisation. Tables of an earlier call are freed first, so a second
// initialisation in one process starts afresh.
void InitStandardFontWidths();

// Frees the 14 tables and nulls the records' references; part of library termination.
// Harmless when nothing was built.
void ReleaseStandardFontWidths();

} // namespace plx::PDF::Fnt
