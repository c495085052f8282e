#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "Common/FlexStringStream.h"
#include "Common/iBufferStream.h"

namespace plx {

// One typed piece of a text being built; the pieces link backwards through `prev` and the
// caller keeps them (usually on the stack) while the chain is written:
//
//     const auto id = FormatChain::Text("id");
//     const auto n = FormatChain::UInt32(7, &id);
//     const auto k = FormatChain::Int64(-12, &n);
//     std::string s = FormatChain::ToStdString(k); // "id7-12"
//
// Writing estimates the size of the whole text, reserves it once in the stream and formats
// every piece straight into that window. Doubles and 32-bit integers use the current format
// of their kind (defaults "%g", "%i", "%u", "%x"); a Format piece changes it for the pieces
// after it. The 32-bit writer reads only the letter after the first '%': 'X' upper-case hex,
// 'x' lower-case hex, 'u' unsigned, anything else signed decimal. 64-bit pieces ignore their
// formats and always write signed decimal. Texts, bytes and formats are borrowed: they must
// outlive the write.
class FormatChain {
public:
    enum Kind : int32_t {
        e_none = 0,
        e_double = 1,
        e_int32 = 2,
        e_uint32 = 3,
        e_hex32 = 4,
        e_int64 = 5,
        e_uint64 = 6,
        e_hex64 = 7,
        e_text = 8,
        e_bytes = 9, // two lower-case hex digits per byte
        e_empty = 10,
        e_format = 11,
    };
    static constexpr int kKindCount = 12;

    static FormatChain Double(double value, const FormatChain* prev = nullptr);
    static FormatChain UInt32(uint32_t value, const FormatChain* prev = nullptr);
    // Only tests make 32-bit hexadecimal pieces, to reach the letters of the 32-bit writer
    // that a Format piece selects ("%X", "%x"); the library's names use unsigned decimal.
    static FormatChain Hex32(uint32_t value, const FormatChain* prev = nullptr);
    static FormatChain Int64(int64_t value, const FormatChain* prev = nullptr);
    static FormatChain Text(std::string_view text, const FormatChain* prev = nullptr);
    static FormatChain Bytes(const void* bytes, uint32_t length, const FormatChain* prev = nullptr);
    // Sets the format of `kind` for later pieces; null restores the kind's default.
    static FormatChain Format(Kind kind, const char* format, const FormatChain* prev = nullptr);

    // Writes the chain ending at `last` into `stream` and returns the stream's whole buffer.
    static std::span<char> WriteTo(const FormatChain& last, iStringStream& stream);
    static std::string ToStdString(const FormatChain& last);
    // Clears `dest` and writes the chain into it.
    static void ToFlexString(const FormatChain& last, FlexStringStream<256>& dest);

    // Formats one piece into [window, window + window_size) with the current formats (a
    // table of kKindCount entries that a Format piece changes). Returns the byte count the
    // piece's text takes; when that exceeds the window, only the window's worth is written.
    static size_t FormatPiece(const FormatChain& piece, char* window, size_t window_size,
                              const char* formats[kKindCount]);

    int32_t GetKind() const { return m_kind; }

private:
    FormatChain(Kind kind, uint64_t value, uint32_t length, const FormatChain* prev)
        : m_value(value), m_length(length), mp_prev(prev), m_kind(kind) {}

    uint64_t m_value;  // a double's bits, an integer, or a pointer
    uint32_t m_length; // bytes of a text, or the kind a format piece sets
    const FormatChain* mp_prev;
    int32_t m_kind;
};

} // namespace plx
