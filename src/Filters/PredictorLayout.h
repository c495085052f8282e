#pragma once

#include <cstddef>
#include <cstdint>

namespace plx::Filters {

// The row geometry of a predictor: /Columns, /Colors and /BitsPerComponent with the bytes
// per row and per pixel derived from them. Make validates the values a file gives (Colors
// 1 to kMaxColors, BitsPerComponent 1, 2, 4, 8 or 16, Columns at least 1, a row of at most
// kMaxRowBytes) and raises "Invalid predictor parameters" otherwise, so that hostile
// values never size a row buffer wrongly or make it huge.
struct PredictorLayout {
    static constexpr int64_t kMaxColors = 32;
    static constexpr size_t kMaxRowBytes = size_t(1) << 24;

    static PredictorLayout Make(int64_t columns, int64_t colors, int64_t bits_per_component);

    uint32_t columns = 1;
    uint32_t colors = 1;
    uint32_t bits_per_component = 8;
    size_t row_bytes = 1;   // (columns * colors * bits + 7) / 8
    size_t pixel_bytes = 1; // (colors * bits + 7) / 8, the distance to the pixel before
};

} // namespace plx::Filters
