/*
 * Expands LZW codes into bytes, one string at a time. Process copies the current string out and
 * calls DecodeNext when it is used up; DecodeNext reads a code, rebuilds its string and adds one
 * table entry made from the previous string. The string buffer and its index outlive a refill, so
 * a string longer than the space left continues in the next one.
 */
#include "Filters/LZWDecode.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace plx::Filters {

LZWDecode::LZWDecode(std::unique_ptr<Filter> attached, uint32_t early_change)
    : StreamDecoder(std::move(attached), kBufferSize), m_early_change(early_change) {}

int LZWDecode::ReadCode() {
    while (m_bit_count < m_code_width) {
        const int c = m_reader.Get();
        if (c < 0) return -1;
        // Used bits are not cleared but shifted up and masked off below. With 9-bit codes, bytes
        // 0x80 0x0B give 0x800B >> 7 = 256, and 7 bits stay for the next code.
        m_bit_buf = (m_bit_buf << 8) | static_cast<uint32_t>(c);
        m_bit_count += 8;
    }
    m_bit_count -= m_code_width;
    return static_cast<int>((m_bit_buf >> m_bit_count) & ((1u << m_code_width) - 1));
}

void LZWDecode::Reset() {
    m_string_len = 0;
    m_string_index = 0;
    m_next_code = kFirstCode;
    m_code_width = 9;
    // Makes the next code define no entry, since it has no previous string to extend.
    m_reset = true;
}

bool LZWDecode::DecodeNext() {
    int code = ReadCode();
    while (code == kClear) {
        Reset();
        code = ReadCode();
    }
    if (code < 0 || code == kEnd) return false;
    // A full table starts over without a clear code. This must precede the read of m_string_len,
    // which Reset zeroes.
    if (m_next_code >= kTableSize) Reset();

    const uint32_t prev_len = m_string_len;
    if (code < 256) {
        m_string[0] = static_cast<uint8_t>(code);
        m_string_len = 1;
    } else if (code < m_next_code) {
        // The prefix chain yields bytes last to first, so the string is filled from its end. If
        // 258 is "AB" (length 2, prefix 65, last 66), 66 goes to index 1 and 65 to index 0.
        const Entry& entry = m_table[code];
        uint32_t pos = entry.length;
        int c = code;
        while (c >= kFirstCode && pos > 1) {
            m_string[--pos] = m_table[c].last;
            c = static_cast<int>(m_table[c].prefix);
        }
        m_string[0] = static_cast<uint8_t>(c);
        m_string_len = entry.length;
    } else if (code == m_next_code) {
        // The string being defined: the previous one followed by its own first byte. The
        // previous string still sits at the front of the buffer.
        if (prev_len + 1 > m_string.size()) return false;
        m_string[prev_len] = m_first_byte;
        m_string_len = prev_len + 1;
    } else {
        return false;
    }
    m_first_byte = m_string[0];

    if (!m_reset) {
        Entry& entry = m_table[m_next_code];
        entry.length = prev_len + 1;
        entry.prefix = static_cast<uint32_t>(m_prev_code);
        entry.last = m_first_byte;
        ++m_next_code;
        // With m_early_change 1, the width becomes 10 once m_next_code is 511; with 0, once it is
        // 512.
        const uint64_t reach = uint64_t(m_early_change) + uint64_t(m_next_code);
        m_code_width = reach >= 2048 ? 12 : reach >= 1024 ? 11 : reach >= 512 ? 10 : 9;
    } else {
        m_reset = false;
    }
    m_prev_code = code;
    m_string_index = 0;
    return true;
}

size_t LZWDecode::Process() {
    uint8_t* out = mp_buf_begin;
    uint8_t* const out_end = mp_buf_end;
    while (out != out_end && !m_end) {
        if (m_string_index == m_string_len) {
            if (!DecodeNext()) {
                m_end = true;
                break;
            }
        }
        const size_t n = std::min<size_t>(m_string_len - m_string_index, out_end - out);
        std::memcpy(out, m_string.data() + m_string_index, n);
        out += n;
        m_string_index += static_cast<uint32_t>(n);
    }
    return static_cast<size_t>(out - mp_buf_begin);
}

} // namespace plx::Filters
