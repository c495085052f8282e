/*
 * Decodes hexadecimal text into bytes, two digits to a byte. Process asks NextDigit for each half,
 * and NextDigit looks bytes up in a compile-time table that marks them as digit, skipped space or
 * stop; the end of input also counts as a stop. The first stop sets the end flag, after which
 * Process returns 0.
 */
#include "Filters/ASCIIHexDecode.h"

#include <array>
#include <cstdint>
#include <utility>

namespace plx::Filters {

namespace {

constexpr int8_t kSpace = -2;
constexpr int8_t kStop = -1;

// Digit values; "G" and "g" count 16, a quirk that files rely on.
constexpr std::array<int8_t, 256> kHexClass = [] {
    std::array<int8_t, 256> t{};
    for (auto& v : t) v = kStop;
    for (int c : {8, 9, 10, 11, 12, 13, 32}) t[c] = kSpace;
    for (int c = '0'; c <= '9'; ++c) t[c] = static_cast<int8_t>(c - '0');
    for (int c = 0; c < 7; ++c) {
        t['A' + c] = static_cast<int8_t>(10 + c);
        t['a' + c] = static_cast<int8_t>(10 + c);
    }
    return t;
}();

} // namespace

ASCIIHexDecode::ASCIIHexDecode(std::unique_ptr<Filter> attached)
    : StreamDecoder(std::move(attached), kBufferSize) {}

int ASCIIHexDecode::NextDigit() {
    for (;;) {
        const int c = m_reader.Get();
        if (c < 0) return kStop;
        const int8_t v = kHexClass[c];
        if (v != kSpace) return v;
    }
}

size_t ASCIIHexDecode::Process() {
    if (m_end) return 0;
    uint8_t* out = mp_buf_begin;
    uint8_t* const out_end = mp_buf_end;
    while (out != out_end) {
        const int high = NextDigit();
        if (high < 0) {
            m_end = true;
            break;
        }
        // A high digit of 16 wraps to 0 here, while a low one carries into the upper half: "1G"
        // gives 0x20.
        const uint8_t byte = static_cast<uint8_t>(high << 4);
        const int low = NextDigit();
        // A last digit without a partner is the high half: "7>" gives 0x70.
        if (low < 0) {
            *out++ = byte;
            m_end = true;
            break;
        }
        *out++ = static_cast<uint8_t>(byte + low);
    }
    return static_cast<size_t>(out - mp_buf_begin);
}

} // namespace plx::Filters
