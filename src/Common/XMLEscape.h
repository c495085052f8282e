#pragma once

#include <string>

#include "Common/UString.h"

// Text for XML documents. Every routine keeps its output well-formed XML 1.0 character
// data: characters that XML cannot hold (C0 controls other than tab, LF and CR, lone
// surrogates, U+FFFE, U+FFFF) never reach the output, not even as character references.
namespace plx::Common {

// The escaped form of one code point as NUL-terminated ASCII in `buf` (at least 11 bytes):
// "&quot;", "&amp;", "&lt;", "&gt;", a printable ASCII character itself, otherwise a
// hexadecimal character reference of at least 2, 4 (from U+00FF) or 6 (from U+FFFF)
// digits. What XML forbids follows ToXMLUTF8, so that both encodings of a text agree:
// controls, U+FFFE and U+FFFF give the reference of a tab, a lone surrogate gives an
// empty text; a value beyond Unicode gives the reference of U+FFFD.
void XMLEscapeChar(char32_t cp, char* buf);

// ASCII text: each unit through XMLEscapeChar, a surrogate pair as one reference.
std::string XMLEscapeAscii(const UString& s);
// XMLEscapeAscii of the `n` units at `p`, appended to `out`.
void AppendXMLEscapedAscii(const char16_t* p, size_t n, std::string& out);

// UTF-8 text: U+FFFE, U+FFFF and control characters other than tab, LF and CR become a
// tab; a lone surrogate is dropped. The XML specials are not escaped.
std::string ToXMLUTF8(const UString& s);

// The bytes with control bytes other than tab, LF and CR replaced by a tab and the double
// quote, ampersand, less-than and greater-than signs escaped.
std::string XMLEscapeString(const std::string& s);

// ToXMLUTF8, then XMLEscapeString.
std::string XMLEscapeUTF8(const UString& s);
// XMLEscapeUTF8 of the `n` units at `p`, appended to `out` in one pass.
void AppendXMLEscapedUTF8(const char16_t* p, size_t n, std::string& out);

} // namespace plx::Common
