#pragma once

#include <array>
#include <cstdint>

namespace plx::SDF::CharClass {

// Byte classes of PDF syntax, as bit flags in one table so that every lexer loop decides a
// byte with a single lookup. A byte with none of the first three flags is a regular
// character: it continues the current token.
enum : uint8_t {
    e_white = 1,          // NUL, TAB, LF, FF, CR, space
    e_delimiter = 2,      // ( ) / < > [ ] { }
    e_comment = 4,        // %
    e_hex_digit = 8,      // 0-9 a-f A-F
    e_eol = 16,           // CR, LF
    e_str_special = 32,   // bytes a literal string cannot copy as they are: ( ) \ CR
    e_name_special = 64,  // # inside a name
    e_number_start = 128, // 0-9 + - .: the bytes a number token starts with
    e_token_end = e_white | e_delimiter | e_comment,
};

constexpr std::array<uint8_t, 256> MakeTable() {
    std::array<uint8_t, 256> t{};
    for (uint8_t c : {0, 9, 10, 12, 13, 32}) t[c] |= e_white;
    for (uint8_t c : {'(', ')', '/', '<', '>', '[', ']', '{', '}'}) t[c] |= e_delimiter;
    t['%'] |= e_comment;
    for (int c = '0'; c <= '9'; ++c) t[c] |= e_hex_digit;
    for (int c = 'a'; c <= 'f'; ++c) t[c] |= e_hex_digit;
    for (int c = 'A'; c <= 'F'; ++c) t[c] |= e_hex_digit;
    t['\r'] |= e_eol;
    t['\n'] |= e_eol;
    for (uint8_t c : {'(', ')', '\\', '\r'}) t[c] |= e_str_special;
    t['#'] |= e_name_special;
    for (int c = '0'; c <= '9'; ++c) t[c] |= e_number_start;
    for (uint8_t c : {'+', '-', '.'}) t[c] |= e_number_start;
    return t;
}

inline constexpr std::array<uint8_t, 256> kTable = MakeTable();

inline bool IsWhite(uint8_t c) {
    return kTable[c] & e_white;
}
inline bool IsDelimiter(uint8_t c) {
    return kTable[c] & e_delimiter;
}
inline bool IsHexDigit(uint8_t c) {
    return kTable[c] & e_hex_digit;
}
inline bool IsEOL(uint8_t c) {
    return kTable[c] & e_eol;
}
inline bool IsNumberStart(uint8_t c) {
    return kTable[c] & e_number_start;
}
// True for a byte that ends a regular token: white space, a delimiter or "%".
inline bool EndsToken(uint8_t c) {
    return kTable[c] & e_token_end;
}

// The value of a hexadecimal digit; only meaningful when IsHexDigit(c).
inline uint8_t HexValue(uint8_t c) {
    return static_cast<uint8_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
}

} // namespace plx::SDF::CharClass
