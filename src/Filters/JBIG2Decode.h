#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Filters/BufFilter.h"

namespace plx::Filters {

// JBIG2 decoder: collects the JBIG2Globals data and the page data, decodes the page in one
// go on the first refill and delivers it in one window of height * ((width + 7) / 8) bytes,
// one bit per pixel, 0 for black (as PDF reads one-bit gray images), most significant bit
// first; what the segments do not cover is white. The page size comes from the image's
// /Width and /Height. Owns its attached filter and the globals filter (dropped once read).
// A page that cannot be decoded, or whose size is 0 or above kMaxPageBytes, raises
// "An error occurred while decoding JBIG2 stream".
class JBIG2Decode : public BufFilter {
public:
    static constexpr uint64_t kMaxPageBytes = uint64_t(1) << 28;

    JBIG2Decode(std::unique_ptr<Filter> attached, std::unique_ptr<Filter> globals, uint32_t width,
                uint32_t height);

    const char* GetName() const override { return "JBIG2Decode"; }
    void Flush() override {}

protected:
    size_t Process() override;

private:
    std::unique_ptr<Filter> mp_globals;
    uint32_t m_width;
    uint32_t m_height;
    bool m_processed = false;
    bool m_dec_ok = false;
};

} // namespace plx::Filters
