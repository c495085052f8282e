/*
 * Runs the buffer window that concrete filters share. For input, Begin() and Size() call Process()
 * through Refill() once the window is empty, and Consume() moves through it and adds to the count.
 * That count also serves the output limit, so refilling is correct only after everything delivered
 * has been consumed.
 */
#include "Filters/BufFilter.h"

#include "Common/Exception.h"
#include "Filters/DecodeLimit.h"

namespace plx::Filters {

BufFilter::BufFilter(std::unique_ptr<Filter> attached, size_t buf_size, bool is_input,
                     uint8_t* external_buf, bool zero_fill)
    : Filter(std::move(attached)), m_is_input(is_input) {
    uint8_t* buf = external_buf;
    if (!buf) {
        // A size of 0 still allocates one byte, so the buffer pointer is valid while the window
        // stays empty.
        const size_t n = buf_size ? buf_size : 1;
        m_own_buf.reset(zero_fill ? new uint8_t[n]() : new uint8_t[n]);
        buf = m_own_buf.get();
    }
    SetBufferRange(buf, buf_size);
    // Asks GetAttachedFilter() because `attached` has been moved from.
    if (is_input && GetAttachedFilter()) m_max_output = GetMaxDecodedSize();
    BufFilter::ResetBuffer();
}

BufFilter::~BufFilter() = default;

void BufFilter::Refill() {
    m_left = Process();
    // Set after Process(), which may have pointed the buffer at another block.
    mp_pos = mp_buf_begin;
    // Every byte delivered before was consumed (the window was empty), so the count is
    // what the filter has produced so far.
    if (m_left > m_max_output || m_count > m_max_output - m_left) {
        // With a limit of 100 and 90 bytes counted, a refill of 20 ends here, as 90 > 100 - 20;
        // subtracting avoids overflow in the sum. Emptying the window keeps the excess from being
        // read after the raise.
        m_left = 0;
        PLX_RAISE("Decoded data exceeds the limit of %llu bytes",
                  static_cast<unsigned long long>(m_max_output));
    }
}

uint8_t* BufFilter::Begin() {
    if (m_left == 0) Refill();
    return mp_pos;
}

size_t BufFilter::Size() {
    if (m_left == 0) Refill();
    return m_left;
}

void BufFilter::Consume(size_t n) {
    PLX_VERIFY(n <= m_left, "Consumed %zu bytes of a window of %zu", n, m_left);
    mp_pos += n;
    m_left -= n;
    m_count += n;
}

uint64_t BufFilter::Count() const {
    return m_count;
}

uint64_t BufFilter::SetCount(uint64_t n) {
    uint64_t old = m_count;
    m_count = n;
    return old;
}

bool BufFilter::IsInputFilter() const {
    return m_is_input;
}

void BufFilter::ResetBuffer() {
    m_count = 0;
    if (m_is_input) {
        mp_pos = mp_buf_end;
        m_left = 0;
    } else {
        mp_pos = mp_buf_begin;
        m_left = m_buf_size;
    }
}

uint64_t BufFilter::BoundWindow(uint64_t n) {
    if (m_left >= n) {
        // A window of 10 with n = 4 is cut to 4 and nothing may follow; with n = 25 it stays whole
        // and 15 may follow.
        m_left = static_cast<size_t>(n);
        return 0;
    }
    return n - m_left;
}

void BufFilter::SetBufferRange(uint8_t* begin, size_t size) {
    mp_buf_begin = begin;
    mp_buf_end = begin + size;
    m_buf_size = size;
}

void BufFilter::AdoptOwnBuffer(std::unique_ptr<uint8_t[]> buf, size_t size) {
    m_own_buf = std::move(buf);
    SetBufferRange(m_own_buf.get(), size);
}

} // namespace plx::Filters
