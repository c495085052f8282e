#pragma once

#include <cstdint>

#include "Common/AlignedBuffer.h"

namespace plx::Common {

// A growable byte buffer over a 16-byte aligned block. The capacity starts at 128 and
// doubles; the content is always followed by zero bytes up to the capacity. Data() stays
// valid until the next Append or Clear.
class ByteBuffer {
public:
    // Appends the bytes [begin, end). Raises BadAllocException when the heap gives nothing
    // or the content would pass the 32-bit limit; the buffer is unchanged then.
    void Append(const uint8_t* begin, const uint8_t* end);
    // Empties the content and gives the block back.
    void Clear();

    // The content, or null while nothing was ever appended.
    const uint8_t* Data() const { return m_block.Data(); }
    uint32_t Size() const { return m_size; }
    uint32_t Capacity() const { return m_block.Size(); }

private:
    AlignedBuffer m_block; // its size is the capacity
    uint32_t m_size = 0;
};

} // namespace plx::Common
