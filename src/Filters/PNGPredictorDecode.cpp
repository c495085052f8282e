/*
 * Turns filtered PNG rows back into plain bytes. Process fills the output window from the current
 * decoded row and, when that is used up, reads the next type byte and row and hands them to
 * UndoFilter. The two row pointers swap before each read, because a row is decoded against the one
 * before it. Bytes that do not fit the window wait between mp_next and mp_row_end for the next
 * call.
 */
#include "Filters/PNGPredictorDecode.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace plx::Filters {

namespace {

// With a = 10, b = 20 and c = 12, p is 18 and the distances are 8, 2 and 6, so b is chosen. Ties
// go to a, then b; another order would decode rows wrongly.
uint8_t Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
    return static_cast<uint8_t>(pb <= pc ? b : c);
}

} // namespace

PNGPredictorDecode::PNGPredictorDecode(std::unique_ptr<Filter> attached, int64_t columns,
                                       int64_t colors, int64_t bits_per_component)
    : PNGPredictorDecode(std::move(attached),
                         PredictorLayout::Make(columns, colors, bits_per_component)) {}

PNGPredictorDecode::PNGPredictorDecode(std::unique_ptr<Filter> attached,
                                       const PredictorLayout& layout)
    : StreamDecoder(std::move(attached), kBufferSize), m_layout(layout),
      mp_rows(new uint8_t[2 * layout.row_bytes]()), mp_cur_row(mp_rows.get()),
      mp_prev_row(mp_rows.get() + layout.row_bytes) {}

void PNGPredictorDecode::UndoFilter(int type, uint8_t* row, const uint8_t* prev, size_t n,
                                    size_t bpp) {
    // The first pixel has no left neighbour, which counts as zero; the minimum covers a short row
    // of fewer than bpp bytes.
    const size_t head = std::min(bpp, n);
    switch (type) {
    case 1:
        for (size_t i = bpp; i < n; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - bpp]);
        break;
    case 2:
        for (size_t i = 0; i < n; ++i) row[i] = static_cast<uint8_t>(row[i] + prev[i]);
        break;
    case 3:
        for (size_t i = 0; i < head; ++i) row[i] = static_cast<uint8_t>(row[i] + prev[i] / 2);
        // The sum is formed as int, so 200 and 101 average to 150 without wrapping at 256.
        for (size_t i = bpp; i < n; ++i)
            row[i] = static_cast<uint8_t>(row[i] + (row[i - bpp] + prev[i]) / 2);
        break;
    case 4:
        // With no left neighbours Paeth(0, b, 0) yields b, so adding the byte above is enough.
        for (size_t i = 0; i < head; ++i) row[i] = static_cast<uint8_t>(row[i] + prev[i]);
        for (size_t i = bpp; i < n; ++i)
            row[i] = static_cast<uint8_t>(row[i] + Paeth(row[i - bpp], prev[i], prev[i - bpp]));
        break;
    default:
        break;
    }
}

size_t PNGPredictorDecode::Process() {
    uint8_t* out = mp_buf_begin;
    uint8_t* const out_end = mp_buf_end;
    while (out != out_end) {
        if (mp_next != mp_row_end) {
            const size_t n = std::min<size_t>(mp_row_end - mp_next, out_end - out);
            std::memcpy(out, mp_next, n);
            out += n;
            mp_next += n;
            continue;
        }
        // Tested only after pending bytes are delivered, so a short last row still goes out in
        // full.
        if (m_end) break;
        std::swap(mp_cur_row, mp_prev_row);
        const int type = m_reader.Get();
        const size_t n = m_reader.Read(mp_cur_row, m_layout.row_bytes);
        if (n == 0) {
            m_end = true;
            break;
        }
        UndoFilter(type < 0 ? 255 : type, mp_cur_row, mp_prev_row, n, m_layout.pixel_bytes);
        mp_next = mp_cur_row;
        mp_row_end = mp_cur_row + n;
        if (n < m_layout.row_bytes) m_end = true;
    }
    return static_cast<size_t>(out - mp_buf_begin);
}

} // namespace plx::Filters
