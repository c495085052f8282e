#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Filters/JP2Impl.h"

namespace plx::Platform {
class JP2Image;
}

namespace plx::Filters {

class Filter;

// Hands out the components of a JPEG 2000 code-stream as coded (no palette or colour
// conversion), interleaved, one byte per sample, each scaled to the requested bits per
// component (limited to 1 to 8). The attached filter is borrowed for the construction only,
// which reads it whole and the header; decoding happens at the first row. Construction
// raises "NULL stream" without a filter, and the kit's error for data it cannot open.
class JP2StripeImpl : public JP2Impl {
public:
    JP2StripeImpl(Filter* stm, uint32_t bits_per_component);
    ~JP2StripeImpl() override;
    bool Process(uint8_t* row) override;

private:
    std::unique_ptr<Platform::JP2Image> mp_image;
    std::vector<uint32_t> m_precisions; // output precision per component
    uint32_t m_rows_done = 0;
};

} // namespace plx::Filters
