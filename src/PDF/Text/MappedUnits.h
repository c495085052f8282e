#pragma once

// The UTF-16 units that a character code maps to, made ready to become glyphs.
namespace plx::PDF {

// True for the Hebrew, Arabic, Syriac and Thaana units and the Arabic presentation forms:
// U+0590..U+06FF, U+0750..U+077F, U+FB50..U+FDFF and U+FE70..U+FEFF.
bool IsRightToLeftCode(char16_t unit);

// Puts the `count` units of one mapping (at most 4) into the order in which they are laid
// out: a mapping of several units that holds a right-to-left unit is reversed as a whole,
// surrogate pairs kept together, so that no unit is lost or doubled; a high or low surrogate
// without its partner (a mapping cut short) becomes U+FFFD, so that the page's text always
// converts.
void PrepareMappedUnits(char16_t* units, int count);

} // namespace plx::PDF
