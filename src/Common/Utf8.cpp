/*
 * Converts code points to UTF-8 and back, and tests byte strings for validity. AppendUtf8Char goes
 * through WriteUtf8Char with a four-byte scratch buffer, and IsValidUtf8 steps by the lengths
 * DecodeUtf8Char returns, so one set of rules decides what is valid. Bad bytes are reported by a
 * length of 0.
 */
#include "Common/Utf8.h"

namespace plx::Common {

// The branches write the lead and middle bytes; the last continuation byte is common to all
// multi-byte forms. U+20AC gives E2 82 AC.
char* WriteUtf8Char(char32_t cp, char* p) {
    if (cp < 0x80) {
        *p++ = static_cast<char>(cp);
        return p;
    }
    if (cp < 0x800) {
        *p++ = static_cast<char>(0xC0 | (cp >> 6));
    } else if (cp < 0x10000) {
        *p++ = static_cast<char>(0xE0 | (cp >> 12));
        *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    } else {
        *p++ = static_cast<char>(0xF0 | (cp >> 18));
        *p++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    }
    *p++ = static_cast<char>(0x80 | (cp & 0x3F));
    return p;
}

void AppendUtf8Char(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
        return;
    }
    char bytes[4];
    out.append(bytes, static_cast<size_t>(WriteUtf8Char(cp, bytes) - bytes));
}

size_t DecodeUtf8Char(const uint8_t* bytes, size_t size, char32_t* cp) {
    if (size == 0) return 0;
    const uint8_t lead = bytes[0];
    if (lead < 0x80) {
        *cp = lead;
        return 1;
    }
    size_t length = 0;
    char32_t value = 0;
    // C0 and C1 are left out because they could only start overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
    } else {
        return 0;
    }
    if (size < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((bytes[i] & 0xC0) != 0x80) return 0;
        value = (value << 6) | (bytes[i] & 0x3F);
    }
    // Indexed by length: E0 80 80 decodes to 0, below 0x800, and is refused as overlong.
    static constexpr char32_t kMinForLength[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kMinForLength[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *cp = value;
    return length;
}

bool IsValidUtf8(const uint8_t* bytes, size_t size) {
    const uint8_t* const end = bytes + size;
    while (bytes != end) {
        if (*bytes < 0x80) {
            ++bytes;
            continue;
        }
        char32_t cp;
        const size_t length = DecodeUtf8Char(bytes, static_cast<size_t>(end - bytes), &cp);
        if (length == 0) return false;
        bytes += length;
    }
    return true;
}

size_t Utf8CutLength(std::string_view text, size_t max_bytes) {
    if (text.size() <= max_bytes) return text.size();
    // text[length] is the first byte cut off; while it is a continuation byte, the cut splits a
    // character. For 61 C3 A9 and a limit of 2, A9 moves the cut back to 1.
    size_t length = max_bytes;
    while (length > 0 && (static_cast<uint8_t>(text[length]) & 0xC0) == 0x80) --length;
    return length;
}

} // namespace plx::Common
