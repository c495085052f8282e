#pragma once

#include <cstddef>
#include <cstdint>

namespace plx::Common {

// The surrogate ranges of UTF-16 and the one place where a pair becomes a code point.
constexpr bool IsSurrogate(char32_t u) {
    return 0xD800 <= u && u <= 0xDFFF;
}
constexpr bool IsHighSurrogate(char32_t u) {
    return 0xD800 <= u && u <= 0xDBFF;
}
constexpr bool IsLowSurrogate(char32_t u) {
    return 0xDC00 <= u && u <= 0xDFFF;
}
// The code point of a high and a low surrogate.
constexpr char32_t JoinSurrogates(char32_t high, char32_t low) {
    return ((high - 0xD800) << 10) + (low - 0xDC00) + 0x10000;
}
// The two halves of a code point of 0x10000 and more.
constexpr char16_t HighSurrogateOf(char32_t cp) {
    return static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
}
constexpr char16_t LowSurrogateOf(char32_t cp) {
    return static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
}

// What a surrogate without its partner becomes where text is decoded leniently.
enum class LoneSurrogate : uint8_t {
    e_keep,    // its own value, as a code point of its own
    e_replace, // U+FFFD
    e_drop,    // nothing: NextCodePoint answers kNoCodePoint
};
constexpr char32_t kNoCodePoint = 0xFFFFFFFF;

// The code point that starts at units[i], stepping i past it: a high surrogate followed by a
// low one is joined, a lone surrogate is treated as `lone` says. i < n on entry.
inline char32_t NextCodePoint(const char16_t* units, size_t n, size_t& i, LoneSurrogate lone) {
    const char16_t u = units[i++];
    if (!IsSurrogate(u)) return u;
    if (IsHighSurrogate(u) && i < n && IsLowSurrogate(units[i])) return JoinSurrogates(u, units[i++]);
    switch (lone) {
    case LoneSurrogate::e_keep:
        return u;
    case LoneSurrogate::e_replace:
        return 0xFFFD;
    case LoneSurrogate::e_drop:
        break;
    }
    return kNoCodePoint;
}

} // namespace plx::Common
