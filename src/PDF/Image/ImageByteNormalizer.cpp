/*
 * Refills its buffer with one byte per sample from packed rows. The constructor works out what
 * each possible packed byte unpacks to, and Process then copies from that table for depths below
 * 8, keeping its place in the row between calls.
 */
#include "PDF/Image/ImageByteNormalizer.h"

#include <algorithm>
#include <utility>

namespace plx::PDF {

ImageByteNormalizer::ImageByteNormalizer(std::unique_ptr<Filters::Filter> packed, uint32_t width,
                                         uint32_t components, int32_t bits, bool normalize)
    : StreamDecoder(std::move(packed), kBufferSize), m_bits(bits),
      m_row_samples(uint64_t(width) * components), m_row_left(m_row_samples) {
    if (bits != 1 && bits != 2 && bits != 4) return;
    m_per_byte = 8 / static_cast<uint32_t>(bits);
    const uint32_t mask = (1u << bits) - 1;
    const uint32_t scale = !normalize ? 1 : bits == 1 ? 255 : bits == 2 ? 85 : 17;
    // Samples lie from the high bits down: with 2 bits, byte 0xE4 gives 3, 2, 1, 0, or 255, 170,
    // 85, 0 when scaled.
    for (uint32_t b = 0; b < 256; ++b)
        for (uint32_t i = 0; i < m_per_byte; ++i)
            m_unpacked[b][i] = static_cast<uint8_t>(((b >> (8 - bits * (i + 1))) & mask) * scale);
}

size_t ImageByteNormalizer::Process() {
    if (m_end || m_row_samples == 0) return 0;
    switch (m_bits) {
    case 8: {
        const size_t got = m_reader.Read(mp_buf_begin, m_buf_size);
        if (got == 0) m_end = true;
        return got;
    }
    case 16: {
        uint8_t* out = mp_buf_begin;
        while (out != mp_buf_end) {
            const int high = m_reader.Get();
            if (high < 0) {
                m_end = true;
                break;
            }
            *out++ = static_cast<uint8_t>(high);
            // The low byte is read only to be dropped; if it is missing, the high byte already
            // stored still counts.
            if (m_reader.Get() < 0) {
                m_end = true;
                break;
            }
        }
        return static_cast<size_t>(out - mp_buf_begin);
    }
    case 1:
    case 2:
    case 4:
        return UnpackSmall();
    default:
        return 0;
    }
}

size_t ImageByteNormalizer::UnpackSmall() {
    uint8_t* out = mp_buf_begin;
    // Room for one whole byte's samples is kept, so no byte is split between refills.
    while (static_cast<size_t>(mp_buf_end - out) >= m_per_byte) {
        const int b = m_reader.Get();
        if (b < 0) {
            m_end = true;
            break;
        }
        // The last byte of a row may hold fewer samples than it has room for.
        const uint32_t take = static_cast<uint32_t>(std::min<uint64_t>(m_per_byte, m_row_left));
        std::copy_n(m_unpacked[b], take, out);
        out += take;
        m_row_left -= take;
        // With 1 bit and 10 samples a row, the first byte gives 8 and the second 2; its 6 fill
        // bits are skipped and the next byte starts a new row.
        if (m_row_left == 0) m_row_left = m_row_samples;
    }
    return static_cast<size_t>(out - mp_buf_begin);
}

} // namespace plx::PDF
