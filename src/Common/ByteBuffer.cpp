#include "Common/ByteBuffer.h"

#include <cstring>

namespace plx::Common {

namespace {

constexpr uint64_t kFirstCapacity = 128;
// Doubling from 128 stays a power of two, and 2^31 is the largest one a 32-bit field holds.
constexpr uint64_t kMaxCapacity = uint64_t{1} << 31;

} // namespace

void ByteBuffer::Append(const uint8_t* begin, const uint8_t* end) {
    const uint64_t n = static_cast<uint64_t>(end - begin);
    if (n == 0) return;
    // One byte more than the content, so that it stays NUL-terminated.
    const uint64_t needed = uint64_t{m_size} + n + 1;
    if (needed > m_block.Size()) {
        PLX_VERIFY_ALLOC(needed <= kMaxCapacity, needed);
        uint64_t capacity = m_block.Size() ? uint64_t{m_block.Size()} * 2 : kFirstCapacity;
        while (capacity < needed) capacity *= 2;
        m_block.Grow(static_cast<uint32_t>(capacity), m_size);
    }
    std::memcpy(m_block.Data() + m_size, begin, n);
    m_size += static_cast<uint32_t>(n);
}

void ByteBuffer::Clear() {
    m_block.Release();
    m_size = 0;
}

} // namespace plx::Common
