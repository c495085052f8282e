#pragma once

#include <string>

#include "PDF/Font.h"

namespace plx::PDF::Fnt {

// Normalises a font name for matching against system fonts, in this order: drops a
// six-letter subset tag ("ABCDEF+"); takes the style after the first ',' (or else '-')
// past the first character; sets bold for "Bold", "Black" or "Demi" and italic for
// "Italic" or "Oblique" anywhere in the style, ignoring case (flags are only ever set);
// cuts the style off the name when a flag is set; keeps the letters, digits and '_' of
// the first 31 characters; drops a final "MS", then a final "PSMT"; and makes any name
// holding "Trebuchet" (ignoring case) "TrebuchetMS". `style` changes only when a separator
// is found.
void ParseFontName(std::string& name, std::string& style, bool& bold, bool& italic);

// The standard font a font name stands for: "Helvetica", "Arial,Bold",
// "TimesNewRomanPS-BoldItalicMT" and the other aliases, compared ignoring case and every
// character that is no letter or digit; e_null for any other name and for null.
Font::Base14Type ParseStyleSuffix(const char* name);

} // namespace plx::PDF::Fnt
