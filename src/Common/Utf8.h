#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plx::Common {

// Non-throwing UTF-8 checks for bytes from outside (file data, command lines, passwords).
// A valid character is the shortest form of a code point up to U+10FFFF that is not a
// surrogate; anything else makes the bytes invalid.

// Reads the character at the start of `size` bytes into `*cp`; returns its byte count, or
// 0 when the bytes do not start with a valid character (size 0 included).
size_t DecodeUtf8Char(const uint8_t* bytes, size_t size, char32_t* cp);

bool IsValidUtf8(const uint8_t* bytes, size_t size);
inline bool IsValidUtf8(std::string_view bytes) {
    return IsValidUtf8(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Appends the UTF-8 form of the code point `cp` (at most U+10FFFF) to `out`.
void AppendUtf8Char(char32_t cp, std::string& out);
// Writes the same bytes (one to four) at `p`; answers the end of what was written.
char* WriteUtf8Char(char32_t cp, char* p);

// The largest length of at most `max_bytes` that does not end inside a character of `text`.
size_t Utf8CutLength(std::string_view text, size_t max_bytes);

} // namespace plx::Common
