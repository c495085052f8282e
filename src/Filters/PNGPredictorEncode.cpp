/*
 * Gathers written bytes into rows and sends each complete row down the chain as differences from
 * the row before. Process moves the window's bytes into the pending row, and m_fill carries an
 * unfinished row over to the next call. The two row pointers swap once a row is sent.
 */
#include "Filters/PNGPredictorEncode.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace plx::Filters {

PNGPredictorEncode::PNGPredictorEncode(std::unique_ptr<Filter> attached, int64_t columns)
    : BufFilter(std::move(attached), kBufferSize, false),
      m_row_bytes(PredictorLayout::Make(columns, 1, 8).row_bytes),
      mp_rows(new uint8_t[2 * m_row_bytes]()), mp_cur_row(mp_rows.get()),
      mp_prev_row(mp_rows.get() + m_row_bytes), m_writer(GetAttachedFilter()) {}

void PNGPredictorEncode::AttachFilter(std::unique_ptr<Filter> filter) {
    // The raw pointer is taken first because filter is empty after the move.
    m_writer.SetFilter(filter.get());
    BufFilter::AttachFilter(std::move(filter));
}

size_t PNGPredictorEncode::Process() {
    const uint8_t* p = mp_buf_begin;
    const uint8_t* const end = mp_pos;
    while (p != end) {
        const size_t take = std::min<size_t>(m_row_bytes - m_fill, end - p);
        std::memcpy(mp_cur_row + m_fill, p, take);
        p += take;
        m_fill += take;
        if (m_fill < m_row_bytes) break;
        m_writer.WriteUChar(2);
        for (size_t i = 0; i < m_row_bytes; ++i)
            m_writer.WriteUChar(static_cast<uint8_t>(mp_cur_row[i] - mp_prev_row[i]));
        std::swap(mp_cur_row, mp_prev_row);
        m_fill = 0;
    }
    return m_buf_size;
}

void PNGPredictorEncode::Flush() {
    // Must run before mp_pos is reset, as Process takes the bytes between mp_buf_begin and mp_pos.
    Process();
    mp_pos = mp_buf_begin;
    m_left = m_buf_size;
    m_writer.Flush();
}

} // namespace plx::Filters
