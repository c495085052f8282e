#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Filters/BufFilter.h"

namespace plx::Filters {

// JPEG (baseline and progressive) decoder over libjpeg-turbo. Each refill delivers one
// output row: gray 1, RGB 3 (from RGB or YCbCr) or CMYK 4 (from CMYK or YCCK) bytes per
// pixel; the buffer is empty until the first refill reads the header.
//
// Owns its attached filter and hands libjpeg that filter's windows in place; when the
// decode is finished the attached filter stands right after the bytes libjpeg used. The end
// of the input reads as an end-of-image marker, so truncated data does not raise. libjpeg
// errors raise plx::Common::Exception (condition "false") with libjpeg's message; an error
// of the attached filter passes through unchanged. After an error the data ends.
class DCTDecode : public BufFilter {
public:
    // Most memory libjpeg may take for one image (progressive images hold every
    // coefficient); a header asking for more fails instead of allocating.
    static constexpr long kMaxMemory = long(1) << 29;

    // color_transform: -1 leaves it to the image (1 for three components, else 0); without
    // an Adobe marker 1 means YCbCr or YCCK data, 0 RGB or CMYK.
    DCTDecode(std::unique_ptr<Filter> attached, int32_t color_transform);
    ~DCTDecode() override;

    const char* GetName() const override { return "DCTDecode"; }
    void Flush() override {}

protected:
    size_t Process() override;

private:
    struct State;
    void Initialize();

    std::unique_ptr<State> mp_state;
    int32_t m_color_transform;
    bool m_initialized = false;
    bool m_finished = false;
};

} // namespace plx::Filters
