/*
 * Implements a string of UTF-16 code units and its conversions from and to bytes, UTF-8, UTF-32,
 * wide strings and PDF text. Input in a byte encoding goes through IMPL_PLX_UStringAssignAscii,
 * which picks a decoder by encoding; the std::string constructor converts UTF-8 directly. The
 * buffer methods return the needed size when given a null buffer, and ToAscii and ToUtf32 call
 * theirs twice, first to measure and then to fill. Comparison and substrings work on code units,
 * not on whole characters.
 */
#include "Common/UString.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "Common/CharMaps.h"
#include "Common/Exception.h"
#include "Common/Uni.h"
#include "Common/Utf16.h"
#include "Common/Utf8.h"

namespace plx {

namespace {

using Common::IsHighSurrogate;
using Common::LoneSurrogate;
using Common::NextCodePoint;

// The wide conversions reinterpret wchar_t data as char32_t, which needs elements of the same
// size.
static_assert(sizeof(wchar_t) == 4, "wide strings are converted as UTF-32");

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr uint32_t kReplacementCode = 0x81; // a high surrogate without its low surrogate


size_t LengthToNul(const char* data) {
    return std::strlen(data);
}

// Sizes the body to `length` units and stores table[byte] until a byte maps to 0; the
// units after an early end stay 0.
void DecodeTable(UStringBody& body, const uint8_t* p, size_t length,
                 const std::array<char16_t, 256>& table) {
    // The body must arrive empty: resize zeroes just the units it adds, so older content would
    // survive behind an early end.
    body.resize(length);
    char16_t* out = body.data();
    for (size_t i = 0; i < length; ++i) {
        const char16_t u = table[p[i]];
        if (u == 0) break;
        out[i] = u;
    }
}

// One unit per byte until a NUL byte.
void DecodeBytes(UStringBody& body, const uint8_t* p, size_t length) {
    body.resize(length);
    char16_t* out = body.data();
    for (size_t i = 0; i < length && p[i] != 0; ++i) out[i] = p[i];
}

// Pairs of bytes until a zero pair; a last odd byte is ignored.
void DecodePairs(UStringBody& body, const uint8_t* p, size_t length, bool big_endian) {
    const size_t n = length / 2;
    body.resize(n);
    char16_t* out = body.data();
    // Index of the high byte within a pair. The bytes 20 AC in big-endian order and AC 20 in
    // little-endian order both give 0x20AC.
    const int hi = big_endian ? 0 : 1;
    for (size_t i = 0; i < n; ++i) {
        const char16_t u = static_cast<char16_t>((p[2 * i + hi] << 8) | p[2 * i + 1 - hi]);
        if (u == 0) break;
        out[i] = u;
    }
}

// UTF-8 from outside (a text string with its byte-order mark): a byte that starts no valid
// character stands for U+FFFD, and reading goes on with the next byte.
void DecodeUtf8Leniently(UStringBody& body, const uint8_t* p, size_t length) {
    body.clear();
    // Enough for the worst case: a character above U+FFFF takes four bytes and gives two units,
    // and a refused byte gives one, so there are never more units than bytes.
    body.reserve(length);
    for (size_t i = 0; i < length;) {
        char32_t cp = p[i];
        size_t n = 1;
        if (cp >= 0x80) {
            n = Common::DecodeUtf8Char(p + i, length - i, &cp);
            if (n == 0) {
                cp = 0xFFFD;
                n = 1;
            }
        }
        if (cp >= 0x10000) {
            body.push_back(Common::HighSurrogateOf(cp));
            body.push_back(Common::LowSurrogateOf(cp));
        } else {
            body.push_back(static_cast<char16_t>(cp));
        }
        i += n;
    }
}

bool StartsWith(const uint8_t* p, size_t length, uint8_t a, uint8_t b) {
    return length >= 2 && p[0] == a && p[1] == b;
}

} // namespace

// Replaces the body with the decoded bytes. The body is cleared before the checks, so a refused
// argument leaves it empty. A negative length means "up to the NUL" for e_ascii and e_utf8; the
// encodings handled after the first switch need an explicit length. The decoders that stop at a
// zero unit still leave the body at its full size.
void IMPL_PLX_UStringAssignAscii(UStringBody& body, const char* data, int32_t length,
                                 UString::Encoding enc) {
    body.clear();
    PLX_VERIFY_AS(data, "buf", "%s", "");
    const auto* p = reinterpret_cast<const uint8_t*>(data);
    switch (enc) {
    case UString::e_ascii:
        DecodeBytes(body, p, length < 0 ? LengthToNul(data) : static_cast<size_t>(length));
        return;
    case UString::e_utf8: {
        const size_t n = length < 0 ? LengthToNul(data) : static_cast<size_t>(length);
        // Converted aside so that a failure leaves the body empty.
        UStringBody units;
        Uni::ToUTF16Native(p, n, units);
        body.swap(units);
        return;
    }
    default:
        break;
    }
    PLX_VERIFY_AS(length > -1, "buf_sz>-1", "Buffer size is negative");
    const auto n = static_cast<size_t>(length);
    switch (enc) {
    case UString::e_pdfdoc:
        DecodeTable(body, p, n, Common::kPDFDocToUnicode);
        break;
    case UString::e_winansi:
        DecodeTable(body, p, n, Common::kWinAnsiToUnicode);
        break;
    // The leading bytes choose the decoding: FE FF is big-endian UTF-16, FF FE little-endian, EF
    // BB BF is UTF-8, and the rest is read as PDFDocEncoding. The mark itself is not stored.
    case UString::e_pdftext:
        if (StartsWith(p, n, 0xFE, 0xFF))
            DecodePairs(body, p + 2, n - 2, true);
        else if (StartsWith(p, n, 0xFF, 0xFE))
            DecodePairs(body, p + 2, n - 2, false);
        else if (n >= 3 && StartsWith(p, n, 0xEF, 0xBB) && p[2] == 0xBF)
            DecodeUtf8Leniently(body, p + 3, n - 3);
        else
            DecodeTable(body, p, n, Common::kPDFDocToUnicode);
        break;
    case UString::e_utf16be: {
        // The byte-order mark is optional here, since the encoding already fixes the byte order.
        const size_t skip = StartsWith(p, n, 0xFE, 0xFF) ? 2 : 0;
        DecodePairs(body, p + skip, n - skip, true);
        break;
    }
    case UString::e_bytes:
        DecodeBytes(body, p, n);
        break;
    default:
        break;
    }
}

UStringBody IMPL_PLX_UStringCreateAscii(const char* data, int32_t length, UString::Encoding enc) {
    UStringBody body;
    IMPL_PLX_UStringAssignAscii(body, data, length, enc);
    return body;
}

UStringBody IMPL_PLX_UStringCreateWide(const wchar_t* wide, size_t count) {
    const auto* in = reinterpret_cast<const char32_t*>(wide);
    size_t units = count;
    // A code above 0xFFFF needs a surrogate pair, so it counts twice: U+0041 with U+1F600 makes 2
    // codes but 3 units.
    for (size_t i = 0; i < count; ++i) units += in[i] > 0xFFFF;
    UStringBody body(units, u'\0');
    size_t read = 0, written = 0;
    Uni::UTF32Nat_to_UTF16Nat(in, count, body.data(), units, &read, &written);
    return body;
}

UStringBody IMPL_PLX_UStringCreateChar(char16_t unit) {
    return UStringBody(1, unit);
}

UString::UString(const char16_t* str) : m_body(str) {}

UString::UString(const char16_t* str, size_t count) : m_body(str, count) {}

// Reads up to the terminating zero, while the std::wstring constructor passes on its full size,
// embedded zeros included.
UString::UString(const wchar_t* wide) : m_body(IMPL_PLX_UStringCreateWide(wide, wcslen(wide))) {}

UString::UString(const std::wstring& wide)
    : m_body(IMPL_PLX_UStringCreateWide(wide.data(), wide.size())) {}

UString::UString(const char* data, int32_t length, Encoding enc)
    : m_body(IMPL_PLX_UStringCreateAscii(data, length, enc)) {}

UString::UString(const std::string& utf8) {
    Uni::ToUTF16Native(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size(), m_body);
}

UString& UString::operator=(const UString& other) {
    if (this != &other) m_body.assign(other.m_body);
    return *this;
}

UString& UString::operator+=(const UString& other) {
    m_body.append(other.m_body);
    return *this;
}

UString UString::operator+(const UString& other) const {
    UStringBody sum;
    // Sized for both parts up front, so the appends need not grow the body again.
    sum.reserve(m_body.size() + other.m_body.size());
    sum.append(m_body).append(other.m_body);
    return UString(std::move(sum));
}

void UString::Assign(const char16_t* buf, int32_t count) {
    const size_t n = count < 0 ? std::char_traits<char16_t>::length(buf) : size_t(count);
    m_body.assign(buf, n); // handles a source inside the body
}

UString UString::SubStr(int32_t offset, int32_t count) const {
    // A negative offset widens to a huge position and is refused as out of range.
    const auto pos = static_cast<size_t>(static_cast<int64_t>(offset));
    // An offset equal to the length gives an empty string, a larger one throws std::out_of_range,
    // and a count past the end is cut to what remains.
    return UString(m_body.substr(pos, count < 0 ? UStringBody::npos : size_t(count)));
}

// Orders by code unit value, so U+1F600, stored as D83D DE00, sorts before U+FF21. When one string
// is a prefix of the other, the shorter comes first: "ab" against "abc" gives -1.
int UString::Compare(const UString& other) const {
    const size_t n = std::min(m_body.size(), other.m_body.size());
    for (size_t i = 0; i < n; ++i) {
        if (m_body[i] != other.m_body[i]) return m_body[i] < other.m_body[i] ? -1 : 1;
    }
    if (m_body.size() == other.m_body.size()) return 0;
    return m_body.size() < other.m_body.size() ? -1 : 1;
}

size_t UString::ToAsciiBuffer(char* buf, size_t size) const {
    if (!buf) {
        size_t needed = m_body.size();
        // A unit from 128 up is written as six characters, five more than the one already counted.
        for (char16_t u : m_body) needed += u >= 128 ? 5 : 0;
        return needed;
    }
    size_t pos = 0;
    for (char16_t u : m_body) {
        if (u < 128) {
            if (pos + 1 > size) break;
            buf[pos++] = static_cast<char>(u);
            continue;
        }
        // An escape is written whole or not at all, and output ends at the first unit that does
        // not fit. For example, 0x20AC becomes \U20AC. No NUL is added.
        if (pos + 6 > size) break;
        buf[pos++] = '\\';
        buf[pos++] = 'U';
        for (int shift = 12; shift >= 0; shift -= 4) buf[pos++] = kHexDigits[(u >> shift) & 0xF];
    }
    return pos;
}

std::string UString::ToAscii() const {
    std::string out(ToAsciiBuffer(nullptr, 0), '\0');
    ToAsciiBuffer(out.data(), out.size());
    return out;
}

size_t UString::ToUtf8Buffer(char* buf, size_t size) const {
    const std::string utf8 = ToUtf8();
    if (!buf) return utf8.size();
    // The cut is made at a byte count, so a short buffer can end inside a multi-byte character; no
    // NUL is added.
    const size_t n = std::min(size, utf8.size());
    std::memcpy(buf, utf8.data(), n);
    return n;
}

std::string UString::ToUtf8() const {
    std::string out;
    Uni::FromUTF16Native(m_body.data(), m_body.size(), out);
    return out;
}

// Returns the number of codes the whole string needs even when the buffer is smaller, unlike
// ToAsciiBuffer, which returns what it wrote.
size_t UString::ToUtf32Buffer(char32_t* buf, size_t size) const {
    const size_t n = m_body.size();
    size_t count = 0;
    for (size_t i = 0; i < n; ++count) {
        const size_t at = i;
        char32_t cp = NextCodePoint(m_body.data(), n, i, LoneSurrogate::e_keep);
        // A complete pair was already joined into one code, so a high surrogate here is a lone
        // one. The units D800 0041 0042 give 0x81 and 0x42.
        if (IsHighSurrogate(cp)) {
            cp = kReplacementCode; // the unit after it goes with it
            i = at + 2;
        }
        if (buf && count < size) buf[count] = cp;
    }
    return count;
}

std::u32string UString::ToUtf32() const {
    std::u32string out(ToUtf32Buffer(nullptr, 0), U'\0');
    ToUtf32Buffer(out.data(), out.size());
    return out;
}

std::wstring UString::ToWString() const {
    std::wstring out;
    // Joining pairs can only shorten the text, so the unit count is an upper bound.
    out.reserve(m_body.size());
    const size_t n = m_body.size();
    for (size_t i = 0; i < n;)
        out.push_back(static_cast<wchar_t>(NextCodePoint(m_body.data(), n, i, LoneSurrogate::e_keep)));
    return out;
}

// Writes one byte per unit when every unit has a PDFDocEncoding code of at least 1. Otherwise the
// whole string becomes big-endian UTF-16 behind the mark FE FF, the form that e_pdftext recognises
// when reading.
size_t UString::ToPDFTextBuffer(uint8_t* buf, size_t size) const {
    bool pdfdoc = true;
    for (char16_t u : m_body) {
        if (Common::UnicodeToPDFDoc(u) < 1) {
            pdfdoc = false;
            break;
        }
    }
    if (pdfdoc) {
        if (!buf) return m_body.size();
        const size_t n = std::min(size, m_body.size());
        for (size_t i = 0; i < n; ++i)
            buf[i] = static_cast<uint8_t>(Common::UnicodeToPDFDoc(m_body[i]));
        return n;
    }
    if (!buf) return 2 * m_body.size() + 2;
    // Without room for the mark nothing is written, because the bytes after it could not be
    // recognised as UTF-16.
    if (size < 2) return 0;
    // Rounded down to even so that no unit is halved: a size of 7 gives a limit of 6, the mark and
    // two units.
    const size_t limit = size & ~size_t(1);
    buf[0] = 0xFE;
    buf[1] = 0xFF;
    size_t pos = 2;
    for (size_t i = 0; i < m_body.size() && pos + 2 <= limit; ++i) {
        buf[pos++] = static_cast<uint8_t>(m_body[i] >> 8);
        buf[pos++] = static_cast<uint8_t>(m_body[i] & 0xFF);
    }
    return pos;
}

std::ostream& operator<<(std::ostream& os, const UString& s) {
    // Goes through the escaped form, so the stream receives plain ASCII whatever the string holds.
    return os << s.ToAscii();
}

} // namespace plx
