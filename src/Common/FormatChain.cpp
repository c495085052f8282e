/*
 * Turns a chain of typed pieces into text in one pass over a stream. Each piece points to the one
 * before it, so WriteTo first collects the pointers into an array in reading order while summing a
 * size estimate. It then reserves that much, lets FormatPiece write each piece into the remaining
 * window, grows the stream if a piece needs more, and finally gives back the surplus. Pieces hold
 * pointers, not copies, so the linked pieces and their texts, bytes and formats must live until
 * WriteTo returns.
 */
#include "Common/FormatChain.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string>

#include "Common/AlignedBuffer.h"
#include "Common/Exception.h"
#include "Common/StdStringStream.h"

namespace plx {

namespace {

// Indexed by Kind, so the order must follow the enumerators. Only the entries for doubles and
// 32-bit integers are read when writing; 64-bit pieces use fixed styles.
constexpr const char* kDefaultFormats[FormatChain::kKindCount] = {
    "", "%g", "%i", "%u", "%x", "%lld", "%llu", "%x", "", "", "", nullptr};

constexpr size_t kInlinePieces = 32;

// Bytes reserved per piece; texts and bytes add their own length.
size_t SizeEstimate(int32_t kind, uint32_t length) {
    // The integer figures cover the longest output: "-2147483648" has 11 characters, "4294967295"
    // has 10. Format pieces write nothing and fall to 0. A double can exceed its 16 under a wide
    // format, which WriteTo handles.
    switch (kind) {
    case FormatChain::e_double:
        return 16;
    case FormatChain::e_int32:
        return 11;
    case FormatChain::e_uint32:
        return 10;
    case FormatChain::e_hex32:
        return 8;
    case FormatChain::e_int64:
        return 21;
    case FormatChain::e_uint64:
        return 20;
    case FormatChain::e_hex64:
        return 16;
    case FormatChain::e_text:
        return length;
    case FormatChain::e_bytes:
        return size_t{length} * 2;
    default:
        return 0;
    }
}

// Copies what fits of `text` into the window; returns the full length.
size_t CopyOut(const char* text, size_t length, char* window, size_t window_size) {
    const size_t n = std::min(length, window_size);
    if (n) std::memcpy(window, text, n);
    return length;
}

// Writes an integer in the style of the conversion letter: 'X' upper-case hex, 'x' lower-case
// hex, 'u' unsigned decimal, anything else signed decimal of `signed_value`.
size_t WriteInteger(uint64_t bits, int64_t signed_value, char letter, char* window,
                    size_t window_size) {
    // Digits are produced from the lowest up, so they are written backward from the end. The
    // longest result, 20 decimal digits, fits with room for a sign.
    char digits[24];
    char* p = digits + sizeof digits;
    const char* alphabet = letter == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    const unsigned base = (letter == 'X' || letter == 'x') ? 16 : 10;
    bool negative = false;
    uint64_t magnitude = bits;
    if (letter != 'X' && letter != 'x' && letter != 'u' && signed_value < 0) {
        negative = true;
        // Negating in unsigned arithmetic avoids signed overflow: the lowest int64 value correctly
        // gives 2^63.
        magnitude = uint64_t{0} - static_cast<uint64_t>(signed_value);
    }
    // A do-while, so that zero still yields one digit.
    do {
        *--p = alphabet[magnitude % base];
        magnitude /= base;
    } while (magnitude);
    if (negative) *--p = '-';
    return CopyOut(p, static_cast<size_t>(digits + sizeof digits - p), window, window_size);
}

// The conversion letter of a 32-bit format: the character after its first '%'.
char ConversionLetter(const char* format) {
    const char* percent = format ? std::strchr(format, '%') : nullptr;
    // Without a format or a '%' the result is NUL, which WriteInteger treats as signed decimal.
    return percent ? percent[1] : '\0';
}

// Like CopyOut, returns the full length even when the window is shorter, so that the caller can
// see how much is lacking.
size_t WriteDouble(double value, const char* format, char* window, size_t window_size) {
    const int n = std::snprintf(window, window_size, format, value);
    if (n <= 0) return 0;
    const size_t length = static_cast<size_t>(n);
    if (length < window_size) return length;
    // The window took all but the last character (the printf family ends it with a NUL):
    // format again in full so that the window holds exactly what fits.
    std::string full(length + 1, '\0');
    std::snprintf(full.data(), full.size(), format, value);
    return CopyOut(full.data(), length, window, window_size);
}

} // namespace

FormatChain FormatChain::Double(double value, const FormatChain* prev) {
    return FormatChain(e_double, std::bit_cast<uint64_t>(value), 0, prev);
}

FormatChain FormatChain::UInt32(uint32_t value, const FormatChain* prev) {
    return FormatChain(e_uint32, value, 0, prev);
}

FormatChain FormatChain::Hex32(uint32_t value, const FormatChain* prev) {
    return FormatChain(e_hex32, value, 0, prev);
}

FormatChain FormatChain::Int64(int64_t value, const FormatChain* prev) {
    return FormatChain(e_int64, static_cast<uint64_t>(value), 0, prev);
}

FormatChain FormatChain::Text(std::string_view text, const FormatChain* prev) {
    PLX_VERIFY_ALLOC(text.size() <= UINT32_MAX, text.size());
    // Keeps only the address and a 32-bit length, hence the size check above.
    return FormatChain(e_text, reinterpret_cast<uintptr_t>(text.data()),
                       static_cast<uint32_t>(text.size()), prev);
}

FormatChain FormatChain::Bytes(const void* bytes, uint32_t length, const FormatChain* prev) {
    return FormatChain(e_bytes, reinterpret_cast<uintptr_t>(bytes), length, prev);
}

// Reuses the fields of a piece: the value holds the format pointer and the length holds the kind
// it applies to. It affects only pieces later in the chain, and a null format restores the
// default.
FormatChain FormatChain::Format(Kind kind, const char* format, const FormatChain* prev) {
    return FormatChain(e_format, reinterpret_cast<uintptr_t>(format), static_cast<uint32_t>(kind),
                       prev);
}

// Writes at most `window_size` characters and returns the length the whole piece needs; a result
// above the window size tells WriteTo to grow and call again.
size_t FormatChain::FormatPiece(const FormatChain& piece, char* window, size_t window_size,
                                const char* formats[kKindCount]) {
    const auto* pointer = reinterpret_cast<const char*>(static_cast<uintptr_t>(piece.m_value));
    switch (piece.m_kind) {
    case e_double:
        return WriteDouble(std::bit_cast<double>(piece.m_value), formats[e_double], window,
                           window_size);
    case e_int32:
    case e_uint32:
    case e_hex32: {
        // Narrowing to 32 bits before the sign is read matters: 0xFFFFFFFF becomes -1 as signed
        // decimal but stays ffffffff in hex.
        const auto bits = static_cast<uint32_t>(piece.m_value);
        return WriteInteger(bits, static_cast<int32_t>(bits),
                            ConversionLetter(formats[piece.m_kind]), window, window_size);
    }
    case e_int64:
    case e_uint64:
    case e_hex64: {
        const char letter = piece.m_kind == e_int64 ? 'd' : piece.m_kind == e_uint64 ? 'u' : 'x';
        return WriteInteger(piece.m_value, static_cast<int64_t>(piece.m_value), letter, window,
                            window_size);
    }
    case e_text:
        return CopyOut(pointer, piece.m_length, window, window_size);
    case e_bytes: {
        static constexpr char kHex[] = "0123456789abcdef";
        const auto* bytes = reinterpret_cast<const uint8_t*>(pointer);
        // Writes whole digit pairs only: a window of 5 takes two bytes, and the returned length
        // still counts them all.
        const size_t n = std::min<size_t>(piece.m_length, window_size / 2);
        for (size_t i = 0; i < n; ++i) {
            window[2 * i] = kHex[bytes[i] >> 4];
            window[2 * i + 1] = kHex[bytes[i] & 15];
        }
        return size_t{piece.m_length} * 2;
    }
    case e_format:
        // A kind outside the table has no format to change.
        if (piece.m_length < static_cast<uint32_t>(kKindCount))
            formats[piece.m_length] = pointer ? pointer : kDefaultFormats[piece.m_length];
        return 0;
    default:
        return 0;
    }
}

std::span<char> FormatChain::WriteTo(const FormatChain& last, iStringStream& stream) {
    size_t count = 0;
    for (const FormatChain* p = &last; p; p = p->mp_prev) ++count;

    const FormatChain* inline_pieces[kInlinePieces];
    const FormatChain** pieces = inline_pieces;
    Common::AlignedBuffer heap_pieces;
    if (count > kInlinePieces) {
        // Rounds up to a power of two from 64, so 33 pieces get 64 slots and 65 get 128.
        uint64_t capacity = 64;
        while (capacity < count) capacity *= 2;
        const uint64_t bytes = capacity * sizeof(const FormatChain*);
        PLX_VERIFY_ALLOC(bytes <= UINT32_MAX, bytes);
        heap_pieces.Resize(static_cast<uint32_t>(bytes));
        pieces = reinterpret_cast<const FormatChain**>(heap_pieces.Data());
    }
    size_t estimate = 0;
    size_t i = count;
    for (const FormatChain* p = &last; p; p = p->mp_prev) {
        // The walk runs from last to first, so filling from the back puts the first piece at index
        // 0. Order matters because a format piece must be met before the pieces it changes.
        pieces[--i] = p;
        estimate += SizeEstimate(p->m_kind, p->m_length);
    }

    // A fresh copy for each call, so format changes end with this chain.
    const char* formats[kKindCount];
    std::copy(std::begin(kDefaultFormats), std::end(kDefaultFormats), formats);

    stream.Reserve(estimate);
    std::span<char> buffer = stream.GetBuffer();
    // Reserve has lengthened the content by `estimate`, so this is the old end: new text is
    // appended after whatever the stream held.
    size_t pos = buffer.size() - estimate;
    for (i = 0; i < count; ++i) {
        const size_t left = buffer.size() - pos;
        size_t n = FormatPiece(*pieces[i], buffer.data() + pos, left, formats);
        if (n > left) {
            // Only a format longer than its kind's estimate gets here: grow the stream rather
            // than cut the piece, and write the piece again into the larger window.
            stream.Extend(n - left);
            buffer = stream.GetBuffer();
            // A double printed as "1.00000000000000000000" needs 22 characters; with 16 left the
            // stream grows by 6 and the window is exactly 22. The buffer is fetched again first
            // because growing may move it.
            n = FormatPiece(*pieces[i], buffer.data() + pos, n, formats);
        }
        pos += n;
    }
    // Drops the unused part of the estimate: a lone int32 of 7 reserves 11 characters and gives
    // back 10. The returned span covers the whole stream, including earlier content.
    stream.Shrink(buffer.size() - pos);
    return stream.GetBuffer();
}

std::string FormatChain::ToStdString(const FormatChain& last) {
    StdStringStream stream;
    WriteTo(last, stream);
    return stream.TakeStr();
}

void FormatChain::ToFlexString(const FormatChain& last, FlexStringStream<256>& dest) {
    // WriteTo appends, so the old content has to go first.
    dest.Clear();
    WriteTo(last, dest);
}

} // namespace plx
