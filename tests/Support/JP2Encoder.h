#pragma once

#include <cstdint>
#include <vector>

namespace plx::test {

// Encodes an 8-bit image losslessly with OpenJPEG: `samples` holds width * height * comps
// bytes, interleaved. With `jp2` the code-stream is wrapped in a JP2 file (sRGB for three
// components, gray otherwise), else it is a bare code-stream.
std::vector<uint8_t> EncodeJPEG2000(uint32_t width, uint32_t height, uint32_t comps,
                                    const std::vector<uint8_t>& samples, bool jp2);

} // namespace plx::test
