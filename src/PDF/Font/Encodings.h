#pragma once

#include <array>

namespace plx::PDF::Fnt {

// A 256-entry glyph-name table of an encoding, indexed by character code; null where the
// encoding assigns no glyph. Codes 0 to 31 have no name in any built-in table.
using GlyphNameTable = std::array<const char*, 256>;

// The standard encodings and the built-in encodings of the Symbol and ZapfDingbats fonts.
// WinAnsi names every code from 32 to 255 (127, 129, 141, 143, 144 and 157 show a bullet,
// 160 a space, 173 a hyphen). MacRoman also names the symbols of the Mac character set
// (173 "notequal" ... 240 "apple") and 202 "space". Symbol has "Euro" at 160.
extern const GlyphNameTable kStandardEncoding;
extern const GlyphNameTable kWinAnsiEncoding;
extern const GlyphNameTable kMacRomanEncoding;
extern const GlyphNameTable kMacExpertEncoding;
extern const GlyphNameTable kSymbolEncoding;
extern const GlyphNameTable kZapfDingbatsEncoding;

// True when the name occurs in WinAnsiEncoding, MacRomanEncoding or StandardEncoding, or is
// "minus"; false for a null name.
bool IsStandardGlyphName(const char* name);

} // namespace plx::PDF::Fnt
