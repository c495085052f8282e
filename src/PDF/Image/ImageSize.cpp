#include "PDF/Image/ImageSize.h"

#include "Common/Exception.h"

namespace plx::PDF {

uint64_t ImageByteCount(int64_t width, int64_t height, int64_t bpc, int64_t comps,
                        uint64_t limit) {
    PLX_VERIFY(width >= 0 && height >= 0 && bpc >= 0 && comps >= 0, "Image is too large");
    // Each product is checked against its bound before it is formed, so none overflows.
    const auto times = [](uint64_t a, int64_t b, uint64_t bound) {
        const uint64_t ub = static_cast<uint64_t>(b);
        PLX_VERIFY(ub == 0 || a <= bound / ub, "Image is too large");
        return a * ub;
    };
    const uint64_t max_bits = limit * 8 + 7;
    const uint64_t row_bits =
        times(times(static_cast<uint64_t>(width), bpc, max_bits), comps, max_bits);
    return times((row_bits + 7) / 8, height, limit);
}

} // namespace plx::PDF
