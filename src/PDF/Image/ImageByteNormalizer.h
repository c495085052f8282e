#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Filters/StreamDecoder.h"

namespace plx::PDF {

// Unpacks image samples of 1, 2, 4, 8 or 16 bits into one byte per sample: the fill bits
// that complete each row's last byte are dropped, 16-bit samples give their high byte, and
// with `normalize` the small depths are scaled to 0 to 255 (1 bit times 255, 2 bits times
// 85, 4 bits times 17); without it the raw values 0 to 2^bits - 1 pass. Any other depth,
// or rows of no samples, produce no data. Owns the packed data it reads; Flush gives the
// unread part of the source's window back.
class ImageByteNormalizer : public Filters::StreamDecoder {
public:
    static constexpr size_t kBufferSize = 1024;

    ImageByteNormalizer(std::unique_ptr<Filters::Filter> packed, uint32_t width,
                        uint32_t components, int32_t bits, bool normalize);

    const char* GetName() const override { return "ImageByteNormalizer"; }

protected:
    size_t Process() override;

private:
    size_t UnpackSmall();

    int32_t m_bits;
    uint64_t m_row_samples;   // samples in a row
    uint64_t m_row_left;      // samples of the current row still to deliver
    uint32_t m_per_byte = 0;  // samples in one packed byte (depths below 8)
    bool m_end = false;
    uint8_t m_unpacked[256][8] = {}; // each byte's samples, scaled as asked
};

} // namespace plx::PDF
