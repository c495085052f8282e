/*
 * Implements a text buffer that starts in an inline array and moves to the heap when it outgrows
 * it. Extend, Reserve and Shrink go through ResizeTo, which either clears the dropped bytes or
 * asks MakeRoom for capacity, so the bytes after the content stay zero.
 */
#include "Common/FlexStringStream.h"

#include <algorithm>
#include <cstring>

namespace plx {

namespace {

// Capacities are N times a power of two; 2^31 is the largest that a 32-bit field holds.
constexpr uint64_t kMaxCapacity = uint64_t{1} << 31;

} // namespace

template <uint32_t N> FlexStringStream<N>::FlexStringStream() {
    std::memset(m_inline, 0, N);
}

template <uint32_t N> FlexStringStream<N>::~FlexStringStream() = default;

template <uint32_t N> void FlexStringStream<N>::MakeRoom(uint64_t bytes) {
    const uint64_t capacity = m_heap.Size() ? m_heap.Size() : N;
    if (bytes <= capacity) return;
    PLX_VERIFY_ALLOC(bytes <= kMaxCapacity, bytes);
    // Doubling starts from the current capacity: with N = 128, a need for 300 bytes gives 512. The
    // check above keeps the result within 2^31, so the casts to 32 bits lose nothing.
    uint64_t new_capacity = capacity * 2;
    while (new_capacity < bytes) new_capacity *= 2;
    if (m_heap.Size()) {
        m_heap.Grow(static_cast<uint32_t>(new_capacity), m_size);
    } else {
        // The block is filled before it replaces m_heap, so a failed allocation leaves the inline
        // content in use.
        Common::AlignedBuffer heap;
        heap.Grow(static_cast<uint32_t>(new_capacity), 0);
        std::memcpy(heap.Data(), m_inline, m_size);
        m_heap = std::move(heap);
    }
}

template <uint32_t N> void FlexStringStream<N>::ResizeTo(uint64_t new_size) {
    if (new_size < m_size) {
        std::memset(Start() + new_size, 0, m_size - new_size);
    } else {
        // Room for the terminating NUL as well; the new bytes are zero already.
        MakeRoom(new_size + 1);
    }
    m_size = static_cast<uint32_t>(new_size);
}

template <uint32_t N> std::span<char> FlexStringStream<N>::Extend(size_t n) {
    // Bounding n first keeps the 64-bit sum below from wrapping.
    PLX_VERIFY_ALLOC(n < kMaxCapacity, n);
    const uint32_t old_size = m_size;
    ResizeTo(uint64_t{old_size} + n);
    return {Start() + old_size, n};
}

template <uint32_t N> void FlexStringStream<N>::Shrink(size_t n) {
    // Removing more than is present empties the stream.
    ResizeTo(m_size - std::min<uint64_t>(m_size, n));
}

template <uint32_t N> std::span<char> FlexStringStream<N>::GetBuffer() {
    return {Start(), m_size};
}

template <uint32_t N> void FlexStringStream<N>::Clear() {
    // Clears the whole capacity but keeps the heap block for reuse.
    std::memset(Start(), 0, m_heap.Size() ? m_heap.Size() : N);
    m_size = 0;
}

// Reserved bytes count as content at once, so the caller has to Shrink away what it does not fill.
template <uint32_t N> std::span<char> FlexStringStream<N>::Reserve(size_t n) {
    return Extend(n);
}

template class FlexStringStream<128>;
template class FlexStringStream<256>;

} // namespace plx
