#pragma once

#include <cstddef>
#include <cstdint>

namespace plx::Filters {

// How JPXDecode gets rows out of the JPEG 2000 kit: JP2CompImpl composes colour images to
// RGB, JP2StripeImpl hands out the code-stream's components as they are.
class JP2Impl {
public:
    virtual ~JP2Impl();
    // Writes the next row (GetRowBytes() bytes) into `row`; false when no row is left. May
    // raise plx::Common::Exception for damaged data.
    virtual bool Process(uint8_t* row) = 0;

    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    size_t GetRowBytes() const { return size_t(m_width) * m_bytes_per_pixel; }

protected:
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_bytes_per_pixel = 0;
};

} // namespace plx::Filters
