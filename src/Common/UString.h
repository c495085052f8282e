#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>

namespace plx {

// The text of a UString: UTF-16 code units in host order, always followed by a zero unit.
// Zero units may occur inside the length.
using UStringBody = std::u16string;

// The Unicode string of the library: a value holding UTF-16 code units. Copies copy the
// units; there is no sharing. It is built from UTF-16, from wide strings (UTF-32 on this
// platform, converted) and from 8-bit data in one of the Encoding forms, and converts out
// to escaped ASCII, UTF-8, UTF-32, wide strings and PDF text-string bytes.
//
// Each buffer form of a conversion takes a destination and its size and returns a count;
// with a null destination it returns the size needed and writes nothing.
class UString {
public:
    // Encodings of 8-bit input.
    enum Encoding {
        e_ascii = 0,   // one unit per byte; length -1: up to the first NUL byte
        e_pdfdoc = 1,  // PDFDocEncoding
        e_winansi = 2, // Windows-1252
        e_pdftext = 3, // FE FF: UTF-16BE, FF FE: UTF-16LE, EF BB BF: UTF-8, else PDFDocEncoding
        e_utf16be = 4, // UTF-16BE; a leading FE FF is skipped
        e_utf8 = 5,    // strict UTF-8; length -1: up to the first NUL byte
        e_bytes = 6    // one unit per byte; a length is required
    };

    UString() = default;
    UString(const UString&) = default;
    UString(UString&&) noexcept = default;
    // The units up to the terminating zero unit.
    UString(const char16_t* str);
    // Exactly `count` units, zero units included.
    UString(const char16_t* str, size_t count);
    // One unit per BMP character, a surrogate pair above; values in the surrogate range
    // pass through as single units. A value above 0x10FFFF raises.
    explicit UString(const wchar_t* wide);
    explicit UString(const std::wstring& wide);
    // 8-bit data decoded by `enc`. Raises on a null `data` ("buf"), on a negative length
    // where the encoding needs one ("Buffer size is negative") and on invalid UTF-8.
    UString(const char* data, int32_t length, Encoding enc);
    // The string's bytes as UTF-8.
    explicit UString(const std::string& utf8);
    // Adopts a body.
    explicit UString(UStringBody&& body) noexcept : m_body(std::move(body)) {}
    ~UString() = default;

    UString& operator=(const UString& other);
    UString& operator=(UString&& other) noexcept = default;
    UString& operator+=(const UString& other);
    UString operator+(const UString& other) const;

    // Replaces the text by `count` units of `buf`; a negative count means up to the first
    // zero unit. `buf` may point into this string's own units.
    void Assign(const char16_t* buf, int32_t count);
    // Appends `count` units.
    void Append(const char16_t* buf, size_t count) { m_body.append(buf, count); }
    void PushBack(char16_t unit) { m_body.push_back(unit); }
    void Reserve(size_t units) { m_body.reserve(units); }

    // Units from `offset`, at most `count` of them (a negative count: the rest). An offset
    // beyond the length throws std::out_of_range.
    UString SubStr(int32_t offset, int32_t count) const;
    // -1, 0 or 1, comparing units as unsigned numbers; a proper prefix is smaller.
    int Compare(const UString& other) const;
    bool operator==(const UString& other) const { return m_body == other.m_body; }
    bool operator!=(const UString& other) const {
        return m_body.size() != other.m_body.size() || Compare(other) != 0;
    }

    // The units, followed by a zero unit; valid until the string changes.
    const char16_t* CStr() const { return m_body.c_str(); }
    size_t GetLength() const { return m_body.size(); }
    bool IsEmpty() const { return m_body.empty(); }
    const UStringBody& GetBody() const { return m_body; }

    // Units below 128 as bytes, every other unit as "\U" and four upper-case hex digits.
    // The buffer form writes whole pieces only and no terminator.
    size_t ToAsciiBuffer(char* buf, size_t size) const;
    std::string ToAscii() const;
    // UTF-8; an unpaired surrogate raises (see Uni::FromUTF16Native). The buffer form
    // copies the first min(size, needed) bytes.
    size_t ToUtf8Buffer(char* buf, size_t size) const;
    std::string ToUtf8() const;
    // Code points; a high surrogate not followed by a low one gives 0x81 and consumes the
    // unit after it; other units pass through. The buffer form stores code points while
    // their index is below `size` and returns the full count.
    size_t ToUtf32Buffer(char32_t* buf, size_t size) const;
    std::u32string ToUtf32() const;
    // UTF-32: pairs are combined, every other unit passes through.
    std::wstring ToWString() const;
    // PDF text-string bytes: PDFDocEncoding when every unit has a byte there, else FE FF
    // and the units big-endian.
    size_t ToPDFTextBuffer(uint8_t* buf, size_t size) const;

private:
    UStringBody m_body;
};

// Writes ToAscii().
std::ostream& operator<<(std::ostream& os, const UString& s);

// Flat entry points working on a body.

// Replaces the body by the decoded data; a decode that raises leaves the body empty.
void IMPL_PLX_UStringAssignAscii(UStringBody& body, const char* data, int32_t length,
                                 UString::Encoding enc);
UStringBody IMPL_PLX_UStringCreateAscii(const char* data, int32_t length, UString::Encoding enc);
UStringBody IMPL_PLX_UStringCreateWide(const wchar_t* wide, size_t count);
UStringBody IMPL_PLX_UStringCreateChar(char16_t unit);

} // namespace plx
