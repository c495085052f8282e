#pragma once

#include <cstdint>
#include <cstddef>

namespace plx::Common {

// A heap block whose usable bytes start on a 16-byte boundary. The buffer owns its raw
// block (taken from Mallocator) and gives it back on Release or destruction. Data() stays
// valid until the next Resize, Grow, Release or the destruction.
class AlignedBuffer {
public:
    AlignedBuffer() = default;
    ~AlignedBuffer();
    AlignedBuffer(const AlignedBuffer&) = delete;
    AlignedBuffer& operator=(const AlignedBuffer&) = delete;
    AlignedBuffer(AlignedBuffer&& other) noexcept;
    AlignedBuffer& operator=(AlignedBuffer&& other) noexcept;

    // One raw block of exactly `num_bytes` from Mallocator; the caller frees it through
    // Mallocator. Raises BadAllocException ("Bad Allocation", code = the byte count) when
    // the heap gives nothing.
    static void* Allocate(size_t num_bytes);
    // The raw block size that holds `count` usable bytes after aligning up to 16.
    static constexpr uint64_t RawSizeFor(uint64_t count) { return ((count + 15) / 16 + 1) * 16; }

    // Makes the usable size `count`; the old contents are not kept. An equal count changes
    // nothing, 0 releases the block.
    void Resize(uint32_t count);
    // Moves to a new block of `count` usable bytes holding the first `keep` bytes of the
    // old one, with the rest zeroed. When the allocation fails the old block is untouched.
    void Grow(uint32_t count, uint32_t keep);
    // Gives the block back; data, size and offset become 0.
    void Release();

    uint8_t* Data() { return mp_data; }
    const uint8_t* Data() const { return mp_data; }
    uint32_t Size() const { return m_size; }
    // Distance from the raw block's start to Data() (0 to 15).
    uint32_t Offset() const { return m_offset; }

private:
    uint8_t* mp_data = nullptr;
    uint32_t m_size = 0;
    uint32_t m_offset = 0;
};

// Raises BadAllocException with the message "Bad Allocation" and the requested byte count
// (clamped to 32 bits) as error code. Used where a size would not fit the 32-bit fields.
[[noreturn]] void RaiseBadAlloc(const char* cond, int line, const char* file,
                                const char* pretty_func, uint64_t num_bytes) __attribute__((cold));

} // namespace plx::Common

// Refuses a size that cannot be held: raises BadAllocException when `cond` does not hold.
#define PLX_VERIFY_ALLOC(cond, num_bytes)                                                          \
    do {                                                                                           \
        if (!(cond)) [[unlikely]]                                                                  \
            ::plx::Common::RaiseBadAlloc(#cond, __LINE__, __FILE__, __PRETTY_FUNCTION__,           \
                                         (num_bytes));                                             \
    } while (0)
