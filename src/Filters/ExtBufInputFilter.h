#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Filters/BufFilter.h"

namespace plx::Filters {

// A read-only input over a memory block that belongs to the caller (built-in resources,
// in-memory image data). The whole block is the window from the start; nothing follows
// it. The filter and its iterators borrow the block and must not outlive it.
class ExtBufInputFilter : public BufFilter {
public:
    // Over `buf` (not owned); with a null `buf` it allocates and owns a zero-filled block of
    // `size` bytes instead.
    ExtBufInputFilter(const uint8_t* buf, size_t size);
    ~ExtBufInputFilter() override;

    const char* GetName() const override;
    uint8_t* Begin() override;
    size_t Size() override;
    // The window becomes the smaller of n and the rest of the block.
    void SetStreamLength(uint64_t n) override;
    void Flush() override;
    bool CanSeek() const override;
    // Raises "File seek failed" for a target outside the block.
    void Seek(int64_t offset, SeekOrigin origin) override;
    int64_t Tell() override;
    // A new filter over the same block from its first byte, with no stream length.
    std::unique_ptr<Filter> CreateInputIterator() override;

protected:
    size_t Process() override;

private:
    uint64_t m_stream_length = UINT64_MAX;
};

} // namespace plx::Filters
