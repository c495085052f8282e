#pragma once

#include <cstddef>

#include "Common/UString.h"

namespace plx::FontSupport {

// The name handling of the system-font search: how a PDF font name becomes the family and
// style that the installed families are matched against. All work on UTF-16 units.

// Copies the letters and digits of the first 31 units of `src` into `dest` (room for 32
// units, always terminated) and returns the count kept. Units above ASCII count as letters,
// except the no-break and ideographic spaces, so that family names in other scripts stay.
size_t StripToAlnum(char16_t* dest, const UString& src);

// The index of the first case-insensitive (ASCII) occurrence of `pattern` in `text`, or -1.
// An empty pattern is found at 0.
int FindNoCase(const UString& text, const char* pattern);

// Splits a PDF font name into a family to search for and a style suffix, and sets `bold`
// and `italic` from the style words:
// 1. a subset tag ("ABCDEF+") is removed;
// 2. the style is what follows the first "," (or else the first "-") not at the start;
// 3. "Bold", "Black" or "Demi" in the style set bold, "Italic" or "Oblique" italic;
// 4. with bold or italic set (also when passed in set), the family ends at the separator;
// 5. the family keeps its letters, digits and "_" of its first 31 units;
// 6. a trailing "MS", then a trailing "PSMT" is removed;
// 7. a family containing "Trebuchet" becomes "TrebuchetMS".
void NormalizeFontName(UString& family, UString& style, bool& bold, bool& italic);

} // namespace plx::FontSupport
