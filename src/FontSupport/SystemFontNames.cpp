/*
 * Reduces font names to comparable forms and searches them without regard to ASCII case.
 * NormalizeFontName edits a copy of the name in a fixed order, each step working on the result of
 * the one before, and stores family and style only at the end. It finds its style words with
 * FindNoCase and shares the character test and length limit of StripToAlnum, except that it also
 * keeps underscores. Nothing is remembered between calls.
 */
#include "FontSupport/SystemFontNames.h"

#include <algorithm>
#include <string>

namespace plx::FontSupport {

namespace {

constexpr size_t kMaxNameUnits = 31;

bool IsAsciiAlnum(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool IsNameUnit(char16_t c) {
    if (c < 0x80) return IsAsciiAlnum(c);
    return c != 0x00A0 && c != 0x3000;
}

char16_t AsciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

bool EndsWith(const std::u16string& text, const char16_t* suffix) {
    const std::u16string s(suffix);
    return text.size() >= s.size() && text.compare(text.size() - s.size(), s.size(), s) == 0;
}

} // namespace

size_t StripToAlnum(char16_t* dest, const UString& src) {
    size_t kept = 0;
    // The limit counts units read, not units kept, so the terminator always fits in 32 units.
    const size_t n = std::min(src.GetLength(), kMaxNameUnits);
    const char16_t* units = src.CStr();
    for (size_t i = 0; i < n; ++i) {
        if (IsNameUnit(units[i])) dest[kept++] = units[i];
    }
    dest[kept] = 0;
    return kept;
}

int FindNoCase(const UString& text, const char* pattern) {
    const std::u16string& t = text.GetBody();
    const size_t m = std::char_traits<char>::length(pattern);
    if (m > t.size()) return -1;
    for (size_t i = 0; i + m <= t.size(); ++i) {
        // Pattern bytes widen through uint8_t so that one above 127 does not turn negative first.
        size_t k = 0;
        while (k < m && AsciiLower(t[i + k]) == AsciiLower(char16_t(uint8_t(pattern[k])))) ++k;
        if (k == m) return static_cast<int>(i);
    }
    return -1;
}

void NormalizeFontName(UString& family, UString& style, bool& bold, bool& italic) {
    std::u16string name = family.GetBody();
    if (name.size() > 7 && name[6] == u'+') name.erase(0, 7);

    size_t separator = name.find(u',');
    // A leading comma is no separator, so ",Foo-Bold" splits at the hyphen.
    if (separator == std::u16string::npos || separator == 0) separator = name.find(u'-');
    if (separator == 0) separator = std::u16string::npos;
    std::u16string suffix;
    if (separator != std::u16string::npos) {
        suffix = name.substr(separator + 1);
        const UString s(suffix.c_str(), suffix.size());
        if (FindNoCase(s, "Bold") >= 0 || FindNoCase(s, "Black") >= 0 ||
            FindNoCase(s, "Demi") >= 0) {
            bold = true;
        }
        if (FindNoCase(s, "Italic") >= 0 || FindNoCase(s, "Oblique") >= 0) italic = true;
        // Without a bold or italic flag the suffix stays in the family too: "Arial-Narrow" gives
        // family "ArialNarrow" and style "Narrow".
        if (bold || italic) name.resize(separator);
    }

    std::u16string kept;
    for (size_t i = 0; i < name.size() && i < kMaxNameUnits; ++i) {
        if (IsNameUnit(name[i]) || name[i] == u'_') kept.push_back(name[i]);
    }
    if (EndsWith(kept, u"MS")) kept.resize(kept.size() - 2);
    if (EndsWith(kept, u"PSMT")) kept.resize(kept.size() - 4);
    // Must follow the "MS" removal, which would otherwise cut this name again.
    if (FindNoCase(UString(kept.c_str(), kept.size()), "Trebuchet") >= 0) kept = u"TrebuchetMS";

    family = UString(kept.c_str(), kept.size());
    style = UString(suffix.c_str(), suffix.size());
}

} // namespace plx::FontSupport
