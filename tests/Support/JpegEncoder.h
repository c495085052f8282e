#pragma once

#include <cstdint>
#include <vector>

namespace plx::test {

struct JpegOptions {
    // 1 gray, 3 RGB input, 4 CMYK input.
    int components = 3;
    // For three components: store YCbCr (libjpeg's default, JFIF marker, no Adobe marker)
    // or RGB (with an Adobe marker). Four components are stored as CMYK with an Adobe marker.
    bool ycbcr = true;
    bool progressive = false;
    int quality = 95;
};

// Compresses interleaved 8-bit samples (width * height * components bytes) with libjpeg.
std::vector<uint8_t> EncodeJpeg(uint32_t width, uint32_t height,
                                const std::vector<uint8_t>& samples, JpegOptions options = {});

} // namespace plx::test
