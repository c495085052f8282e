#pragma once

#include <cstdint>
#include <string_view>

#include "Common/AlignedBuffer.h"
#include "Common/iBufferStream.h"

namespace plx {

// A string stream that keeps short texts in an inline array of N bytes and moves to a
// 16-byte aligned heap block (capacity 2N, doubling) once the content and its terminating
// NUL no longer fit. The content is always followed by zero bytes up to the capacity, so
// GetBuffer().data() is a NUL-terminated string. Instances exist for N = 128 and N = 256.
// Growth raises BadAllocException when the heap gives nothing or the content would pass
// the 32-bit limit; the stream keeps its old content then.
template <uint32_t N> class FlexStringStream final : public iStringStream {
public:
    FlexStringStream();
    ~FlexStringStream();
    FlexStringStream(const FlexStringStream&) = delete;
    FlexStringStream& operator=(const FlexStringStream&) = delete;

    std::span<char> Extend(size_t n) override;
    void Shrink(size_t n) override;
    std::span<char> GetBuffer() override;
    void Clear() override;
    std::span<char> Reserve(size_t n) override;

    std::string_view View() const { return {Start(), m_size}; }
    const char* CStr() const { return Start(); }
    uint32_t Size() const { return m_size; }
    // 0 while the inline array is in use.
    uint32_t Capacity() const { return m_heap.Size(); }

private:
    char* Start() { return m_heap.Size() ? reinterpret_cast<char*>(m_heap.Data()) : m_inline; }
    const char* Start() const {
        return m_heap.Size() ? reinterpret_cast<const char*>(m_heap.Data()) : m_inline;
    }
    void ResizeTo(uint64_t new_size);
    void MakeRoom(uint64_t bytes);

    char m_inline[N];
    Common::AlignedBuffer m_heap; // its size is the capacity
    uint32_t m_size = 0;
};

extern template class FlexStringStream<128>;
extern template class FlexStringStream<256>;

} // namespace plx
