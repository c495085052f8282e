#pragma once

#include <cstdint>

namespace plx::Filters {

// Writes `value` as the short decimal text used for PDF numbers: integers below 2^51 in
// full ("3", "-17"); other values with six significant digits, the last rounded, and at
// least one digit after the point ("1.5", "123457.0", "0.0000001"). Magnitudes from 1e41
// up and below 1e-38, infinities and NaN give "0.0". Uses no heap and no library
// formatting. Returns a pointer into `buf` (integers end at the buffer's end, so the text
// need not start at buf), or null when the text does not fit in `length` bytes.
char* FormatDouble(double value, char* buf, int32_t length);

// Reads decimal text as the lexer does: an optional sign run ("--3" and "-+3" are -3,
// "+-3" is 3), digits, and an optional fraction whose point may be followed by one stray
// sign ("3.-5" is 3.5). Returns true when the whole NUL-terminated text was read; false
// at the first other character or when more than 38 digits precede the point. `result`
// holds what was read either way.
bool ParseDouble(const char* text, double& result);
// The same over the bytes from `begin` to `end`, which are all to be read.
bool ParseDouble(const char* begin, const char* end, double& result);

} // namespace plx::Filters
