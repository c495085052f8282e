#include "Common/XMLEscape.h"

#include <cstdio>
#include <cstring>

#include "Common/Uni.h"
#include "Common/Utf16.h"

namespace plx::Common {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// A code point that an XML 1.0 document cannot contain, not even as a reference.
constexpr bool IsForbiddenInXML(char32_t cp) {
    return (cp < 0x20 && cp != 0x09 && cp != 0x0A && cp != 0x0D) ||
           (0xD800 <= cp && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF || cp > 0x10FFFF;
}

// Control bytes that XML cannot hold become a tab.
constexpr bool IsTabbedControl(unsigned c) {
    return c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D;
}

// Printable ASCII that every escaping writes as itself.
constexpr bool IsPlainAscii(char16_t u) {
    return u >= 0x20 && u <= 0x7E && u != '"' && u != '&' && u != '<' && u != '>';
}

// The code point that the UTF-8 forms write for the unit at p[i] (stepping i over a
// surrogate pair): a tab for what XML cannot hold, false for a unit that is dropped (a high
// surrogate without its low surrogate goes alone, so that the unit after it survives).
inline bool XMLCodePoint(const char16_t* p, size_t n, size_t& i, char32_t& cp) {
    const char16_t u = p[i];
    if (u == 0xFFFE || u == 0xFFFF || IsTabbedControl(u)) {
        cp = '\t';
        return true;
    }
    size_t next = i;
    cp = NextCodePoint(p, n, next, LoneSurrogate::e_drop);
    i = next - 1;
    return cp != kNoCodePoint;
}

void AppendUTF8(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
        return;
    }
    Uni::UTF8Unit buf[4];
    const size_t len = Uni::CodePoint_to_UTF8_Multi(cp, buf, sizeof buf);
    out.append(reinterpret_cast<const char*>(buf), len);
}

} // namespace

void XMLEscapeChar(char32_t cp, char* buf) {
    constexpr size_t kSize = 11;
    // The same characters that the UTF-8 form writes in place of what XML cannot hold:
    // a tab for the controls and the two noncharacters, nothing for a lone surrogate.
    if (IsTabbedControl(cp) || cp == 0xFFFE || cp == 0xFFFF) {
        cp = '\t';
    } else if (IsLowSurrogate(cp) || IsHighSurrogate(cp)) {
        buf[0] = '\0';
        return;
    } else if (IsForbiddenInXML(cp)) {
        cp = kReplacement;
    }
    const char* entity = nullptr;
    switch (cp) {
    case '"':
        entity = "&quot;";
        break;
    case '&':
        entity = "&amp;";
        break;
    case '<':
        entity = "&lt;";
        break;
    case '>':
        entity = "&gt;";
        break;
    default:
        break;
    }
    const auto v = static_cast<unsigned>(cp);
    if (entity)
        std::snprintf(buf, kSize, "%s", entity);
    else if (cp >= 65535)
        std::snprintf(buf, kSize, "&#x%06X;", v);
    else if (cp >= 255)
        std::snprintf(buf, kSize, "&#x%04X;", v);
    else if (cp < 0x20 || cp > 0x7E)
        std::snprintf(buf, kSize, "&#x%02X;", v);
    else {
        buf[0] = static_cast<char>(cp);
        buf[1] = '\0';
    }
}

std::string XMLEscapeAscii(const UString& s) {
    std::string out;
    AppendXMLEscapedAscii(s.CStr(), s.GetLength(), out);
    return out;
}

void AppendXMLEscapedAscii(const char16_t* p, size_t n, std::string& out) {
    out.reserve(out.size() + n);
    char buf[16];
    for (size_t i = 0; i < n; ++i) {
        const char16_t u = p[i];
        if (IsPlainAscii(u)) {
            out.push_back(static_cast<char>(u));
            continue;
        }
        size_t next = i;
        const char32_t cp = NextCodePoint(p, n, next, LoneSurrogate::e_keep);
        if (cp > 0xFFFF) {
            std::snprintf(buf, sizeof buf, "&#x%X;", static_cast<unsigned>(cp));
            i = next - 1;
        } else {
            XMLEscapeChar(u, buf);
        }
        out += buf;
    }
}

std::string ToXMLUTF8(const UString& s) {
    const char16_t* p = s.CStr();
    const size_t n = s.GetLength();
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        char32_t cp;
        if (XMLCodePoint(p, n, i, cp)) AppendUTF8(cp, out);
    }
    return out;
}

std::string XMLEscapeString(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "&quot;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out.push_back(IsTabbedControl(c) ? '\t' : ch);
            break;
        }
    }
    return out;
}

std::string XMLEscapeUTF8(const UString& s) {
    std::string out;
    AppendXMLEscapedUTF8(s.CStr(), s.GetLength(), out);
    return out;
}

// ToXMLUTF8 and XMLEscapeString at once: the UTF-8 of a code point from U+0080 holds no
// byte that XMLEscapeString changes, so only the ASCII units need its treatment.
void AppendXMLEscapedUTF8(const char16_t* p, size_t n, std::string& out) {
    out.reserve(out.size() + n);
    for (size_t i = 0; i < n; ++i) {
        const char16_t u = p[i];
        if (IsPlainAscii(u)) {
            out.push_back(static_cast<char>(u));
            continue;
        }
        char32_t cp;
        if (!XMLCodePoint(p, n, i, cp)) continue;
        switch (cp) {
        case '"': out += "&quot;"; break;
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: AppendUTF8(cp, out); break;
        }
    }
}

} // namespace plx::Common
