/*
 * Owns one heap block whose data pointer is rounded up to 16 bytes. Resize and Grow allocate,
 * align and record the offset back to the raw pointer, which Release needs to free the block.
 * Moves hand over pointer, size and offset together and leave the source empty.
 */
#include "Common/AlignedBuffer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "Common/BasicAllocator.h"
#include "Common/Exception.h"

namespace plx::Common {

namespace {

// Clamps the size to 32 bits before the signed cast, so sizes from 2^31 up come out negative.
int32_t ErrorCodeForSize(uint64_t num_bytes) {
    return static_cast<int32_t>(static_cast<uint32_t>(std::min<uint64_t>(num_bytes, UINT32_MAX)));
}

uint8_t* AlignUp(void* raw) {
    // Moves the address forward by 0 to 15 bytes: 0x1008 becomes 0x1010, giving an offset of 8.
    const auto addr = reinterpret_cast<uintptr_t>(raw);
    return reinterpret_cast<uint8_t*>((addr + 15) & ~uintptr_t{15});
}

} // namespace

AlignedBuffer::~AlignedBuffer() {
    Release();
}

AlignedBuffer::AlignedBuffer(AlignedBuffer&& other) noexcept
    : mp_data(std::exchange(other.mp_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_offset(std::exchange(other.m_offset, 0)) {}

AlignedBuffer& AlignedBuffer::operator=(AlignedBuffer&& other) noexcept {
    if (this != &other) {
        Release();
        mp_data = std::exchange(other.mp_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_offset = std::exchange(other.m_offset, 0);
    }
    return *this;
}

void* AlignedBuffer::Allocate(size_t num_bytes) {
    // Asks for at least one byte, since a null result for zero bytes would be taken as a failure.
    void* allocated_array = Mallocator::Instance().Malloc(num_bytes ? num_bytes : 1);
    if (allocated_array == 0) [[unlikely]]
        throw BadAllocException("allocated_array == 0", 192, "AlignedBuffer",
                                "Allocate(UInt32 num_bytes)", "Bad Allocation",
                                ErrorCodeForSize(num_bytes));
    return allocated_array;
}

void AlignedBuffer::Resize(uint32_t count) {
    if (count == m_size) return;
    // Frees first, so old contents are lost and a failed allocation leaves the buffer empty.
    Release();
    if (count == 0) return;
    void* raw = Allocate(RawSizeFor(count));
    mp_data = AlignUp(raw);
    m_offset = static_cast<uint32_t>(mp_data - static_cast<uint8_t*>(raw));
    m_size = count;
}

void AlignedBuffer::Grow(uint32_t count, uint32_t keep) {
    // Limits the copy to both sizes: growing 10 bytes to 16 with keep = 12 copies 10 and zeroes 6.
    keep = std::min({keep, count, m_size});
    void* raw = Allocate(RawSizeFor(count));
    uint8_t* data = AlignUp(raw);
    if (keep) std::memcpy(data, mp_data, keep);
    std::memset(data + keep, 0, count - keep);
    // The old block is freed only now, so a throwing allocation leaves the buffer unchanged.
    Release();
    mp_data = data;
    m_offset = static_cast<uint32_t>(data - static_cast<uint8_t*>(raw));
    m_size = count;
}

void AlignedBuffer::Release() {
    if (mp_data) Mallocator::Instance().Free(mp_data - m_offset);
    mp_data = nullptr;
    m_size = 0;
    m_offset = 0;
}

void RaiseBadAlloc(const char* cond, int line, const char* file, const char* pretty_func,
                   uint64_t num_bytes) {
    const std::string function = QualifiedFunctionName(pretty_func);
    throw BadAllocException(cond, static_cast<uint32_t>(line), file, function.c_str(),
                            "Bad Allocation", ErrorCodeForSize(num_bytes));
}

} // namespace plx::Common
