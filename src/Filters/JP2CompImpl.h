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

// Composes a JPEG 2000 image (JP2 file or bare code-stream) to RGB rows, 3 bytes per pixel:
// gray, RGB, YCC and CMYK data and JP2 palettes are converted. Rows are composed in
// increments of kIncrementSamples pixels. The attached filter is borrowed for the
// construction only, which reads it whole; construction raises "NULL stream" without one
// and "JPXDecode: An error occurred reading the image" for data the kit cannot open.
class JP2CompImpl : public JP2Impl {
public:
    static constexpr uint64_t kIncrementSamples = 262144;

    explicit JP2CompImpl(Filter* stm);
    ~JP2CompImpl() override;
    bool Process(uint8_t* row) override;

private:
    void GenerateMoreData();

    std::unique_ptr<Platform::JP2Image> mp_image;
    std::vector<uint32_t> m_composed; // composed rows, 0xAARRGGBB
    uint32_t m_rows_done = 0;         // rows delivered
    uint32_t m_composed_first = 0;    // image row of m_composed's first row
    uint32_t m_composed_rows = 0;     // rows held in m_composed
    bool m_internal_kdu_error = false;
};

} // namespace plx::Filters
