#include "Filters/TIFFPredictorDecode.h"

#include <cstring>
#include <utility>

#include "Filters/BitStreamBufWriter.h"

namespace plx::Filters {

TIFFPredictorDecode::TIFFPredictorDecode(std::unique_ptr<Filter> attached, int64_t columns,
                                         int64_t colors, int64_t bits_per_component)
    : TIFFPredictorDecode(std::move(attached),
                          PredictorLayout::Make(columns, colors, bits_per_component)) {}

TIFFPredictorDecode::TIFFPredictorDecode(std::unique_ptr<Filter> attached,
                                         const PredictorLayout& layout)
    : StreamDecoder(std::move(attached), layout.row_bytes), m_layout(layout),
      m_sums(layout.colors) {}

size_t TIFFPredictorDecode::Process() {
    if (m_end) return 0;
    const size_t n = m_reader.Read(mp_buf_begin, m_buf_size);
    if (n == 0) {
        m_end = true;
        return 0;
    }
    if (n < m_buf_size) {
        // The samples past a short last row are not delivered; zero them so that they do
        // not carry the previous row's bytes into the sums.
        std::memset(mp_buf_begin + n, 0, m_buf_size - n);
        m_end = true;
    }
    UndoRow();
    return n;
}

void TIFFPredictorDecode::UndoRow() {
    uint8_t* row = mp_buf_begin;
    const size_t colors = m_layout.colors;
    const size_t samples = size_t(m_layout.columns) * colors;
    switch (m_layout.bits_per_component) {
    case 8:
        for (size_t i = colors; i < samples; ++i)
            row[i] = static_cast<uint8_t>(row[i] + row[i - colors]);
        return;
    case 16:
        for (size_t i = colors; i < samples; ++i) {
            uint8_t* s = row + 2 * i;
            const uint8_t* p = s - 2 * colors;
            const unsigned v = ((s[0] << 8 | s[1]) + (p[0] << 8 | p[1])) & 0xFFFF;
            s[0] = static_cast<uint8_t>(v >> 8);
            s[1] = static_cast<uint8_t>(v);
        }
        return;
    default:
        break;
    }
    // 1, 2 or 4 bits: samples never straddle a byte, and the writer stays behind the
    // reading place, so the row is rewritten in place.
    const uint32_t bits = m_layout.bits_per_component;
    const uint32_t mask = (1u << bits) - 1;
    BitStreamBufWriter writer(row, row + m_buf_size, bits);
    size_t bit_pos = 0;
    for (size_t i = 0; i < samples; ++i, bit_pos += bits) {
        const uint32_t shift = 8 - bits - static_cast<uint32_t>(bit_pos % 8);
        const uint32_t sample = (row[bit_pos / 8] >> shift) & mask;
        uint32_t& sum = m_sums[i % colors];
        sum = i < colors ? sample : sum + sample;
        writer.PutSample(sum & mask);
    }
    writer.Flush();
}

} // namespace plx::Filters
