#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plx::Platform {

// A one-bit image as the JBIG2 encoder takes its pages: `height` rows of RowBytes() bytes
// each, the first pixel of a row in the most significant bit, 1 for black. The bits after
// the last pixel of a row are not looked at.
struct BiLevelImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rows;

    size_t RowBytes() const { return (size_t(width) + 7) / 8; }
    // A non-empty image whose rows hold exactly its pixels.
    bool IsComplete() const { return width != 0 && height != 0 && rows.size() == RowBytes() * height; }
};

} // namespace plx::Platform
