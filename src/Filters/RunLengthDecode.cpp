/*
 * Expands run-length data into the output window, one run at a time, and keeps the unfinished run
 * in members so that a run cut by the window's end resumes on the next call.
 */
#include "Filters/RunLengthDecode.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace plx::Filters {

RunLengthDecode::RunLengthDecode(std::unique_ptr<Filter> attached)
    : StreamDecoder(std::move(attached), kBufferSize) {}

size_t RunLengthDecode::Process() {
    uint8_t* out = mp_buf_begin;
    uint8_t* const out_end = mp_buf_end;
    while (out != out_end && !m_end) {
        if (m_run_left == 0) {
            const int length = m_reader.Get();
            if (length < 0 || length == 128) {
                m_end = true;
                break;
            }
            if (length < 128) {
                m_repeating = false;
                m_run_left = static_cast<uint32_t>(length) + 1;
            } else {
                const int c = m_reader.Get();
                if (c < 0) {
                    m_end = true;
                    break;
                }
                m_repeating = true;
                m_repeat_byte = static_cast<uint8_t>(c);
                // A length byte of 254 gives 3 copies; the range 129 to 255 gives 128 down to 2.
                m_run_left = 257 - static_cast<uint32_t>(length);
            }
        }
        // With 6 bytes of room left, a run of 10 writes 6 now and leaves 4 in m_run_left.
        const size_t n = std::min<size_t>(m_run_left, out_end - out);
        if (m_repeating) {
            std::memset(out, m_repeat_byte, n);
        } else {
            const size_t got = m_reader.Read(out, n);
            if (got < n) {
                // The bytes that did arrive are counted before the data ends.
                out += got;
                m_end = true;
                break;
            }
        }
        out += n;
        m_run_left -= static_cast<uint32_t>(n);
    }
    return static_cast<size_t>(out - mp_buf_begin);
}

} // namespace plx::Filters
