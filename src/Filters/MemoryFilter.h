#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Filters/BufFilter.h"

namespace plx::Filters {

// A memory block at the bottom of a chain.
//
// As an output, the block grows while it is written (it doubles when full; a seek past
// the end grows it to the target at the next write, zero-filling the gap). Count() is
// the number of bytes written and GetBuffer() their start; SwitchToInput() then turns the
// filter into an input over exactly those bytes, without copying.
//
// As an input created with a size, the creator fills the block in place at Begin()
// before anyone reads; the filter then delivers exactly `size` bytes (zero bytes where
// the creator wrote nothing).
//
// The block stays at one address while the filter reads; it moves only when an output
// grows. Views made by CreateInputIterator (or the copy constructor) borrow the block and
// must not outlive this filter.
class MemoryFilter : public BufFilter {
public:
    // Allocates a zero-filled block of at least 64 bytes. An output takes `size` as its
    // first reserve; an input delivers exactly `size` bytes.
    MemoryFilter(size_t size, bool is_input);
    // A view over `other`'s block: same direction and stream length, its own place
    // starting at the first byte.
    MemoryFilter(const MemoryFilter& other);
    ~MemoryFilter() override;

    // Output only: becomes an input over the bytes written, from the first one. Does
    // nothing for an input.
    void SwitchToInput();
    // Start of the block: the data of an input, what was written to an output. Valid
    // until the block grows (output) or the filter is destroyed.
    uint8_t* GetBuffer() const { return mp_buf_begin; }

    const char* GetName() const override;
    uint8_t* Begin() override;
    size_t Size() override;
    void Consume(size_t n) override;
    // Output: bytes written (the highest offset reached); input: bytes consumed.
    uint64_t Count() const override;
    void SetStreamLength(uint64_t n) override;
    void Flush() override;
    bool CanSeek() const override;
    // Raises "File seek failed" for a target before the first byte or, for an input,
    // beyond the last one. An output may seek past its end.
    void Seek(int64_t offset, SeekOrigin origin) override;
    int64_t Tell() override;
    // Input only; an output raises "CreateInputIterator is not supported by this filter".
    std::unique_ptr<Filter> CreateInputIterator() override;
    // Forgets the place and, for an output, everything written.
    void ResetBuffer() override;

protected:
    size_t Process() override;

private:
    // Output: reallocates the block to `new_size` bytes, keeping `keep` of them.
    void Grow(size_t new_size, size_t keep);
    // The window from the position: the rest of the block, bounded by the stream length.
    size_t WindowFrom(const uint8_t* pos) const;

    uint64_t m_stream_length = UINT64_MAX;
    uint64_t m_write_offset = 0; // where the next byte goes; may pass the block's end
    uint64_t m_data_size = 0;
};

} // namespace plx::Filters
