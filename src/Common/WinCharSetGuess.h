#pragma once

#include <cstddef>
#include <cstdint>

namespace plx::Common {

// The Windows character set that suits a UTF-16 text, as the font substitution asks the
// system for it: the GDI character-set code (0 ANSI, 1 default, 128 Shift-JIS, 129
// Hangul, 136 Big5, 161 Greek, 162 Turkish, 163 Vietnamese, 177 Hebrew, 178 Arabic,
// 186 Baltic, 204 Russian, 222 Thai, 238 Eastern European) and one flag per Unicode range
// of kUnicodeRanges that the text touches.
struct WinCharSetGuess {
    int32_t charset = 0;
    uint8_t ranges[128] = {};
};

struct UnicodeRange {
    char16_t first;
    char16_t last;
};
// Sorted, disjoint ranges of UTF-16 units (blocks), with gaps between some of them.
inline constexpr size_t kUnicodeRangeCount = 105;
extern const UnicodeRange kUnicodeRanges[kUnicodeRangeCount];

// Plain ASCII gives 1, an empty text 0.
WinCharSetGuess GuessWinCharSet(const char16_t* units, size_t count);

} // namespace plx::Common
