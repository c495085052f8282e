#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Filters/BufFilter.h"
#include "Filters/FilterReader.h"

namespace plx::Filters {

// Base of the decoders that read their attached filter byte by byte: an input filter with
// an owned buffer and an inner FilterReader over the attached filter. Re-attaching a
// source re-seats the inner reader; Flush gives the unread part of the borrowed window
// back to the attached filter (so that a partly decoded source, an inline image say,
// stands right after the bytes the decoder used) and flushes it.
class StreamDecoder : public BufFilter {
public:
    StreamDecoder(std::unique_ptr<Filter> attached, size_t buf_size);

    void AttachFilter(std::unique_ptr<Filter> filter) override;
    // Gives the unread part of the borrowed window back first, so that the released
    // filter stands right after the bytes used and the decoder keeps no pointer into it.
    std::unique_ptr<Filter> ReleaseAttachedFilter() override;
    void Flush() override;
    void SetStreamLength(uint64_t) override {}

protected:
    FilterReader m_reader;
};

} // namespace plx::Filters
