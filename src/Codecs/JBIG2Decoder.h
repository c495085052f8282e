#pragma once

#include <cstddef>
#include <cstdint>

namespace plx::Platform {

// The JBIG2 kit: decodes one page of JBIG2 segments (embedded organisation, as PDF stores
// them; any globals come first in the same block) into a caller's buffer of one bit per
// pixel, 1 for black, most significant bit first, rows of `row_bytes` bytes.
class JBIG2Decoder {
public:
    // Most memory the decoder may take for one page, whatever the segments declare.
    static constexpr size_t kMaxMemory = size_t(1) << 28;

    // Decodes `data` and copies the page into `out` (`height` rows of `row_bytes`), clipped to
    // both sizes; what the page does not cover is left as the caller set it. Returns false
    // when the data cannot be decoded or yields no page. Never raises.
    static bool DecodePage(const uint8_t* data, size_t size, uint32_t height, size_t row_bytes,
                           uint8_t* out);
};

} // namespace plx::Platform
