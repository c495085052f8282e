#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Filters/BufFilter.h"

namespace plx::Filters {

class JP2Impl;

// JPEG 2000 decoder: each refill delivers one image row. With `stripes` set, or a single
// component, the code-stream's components are delivered as coded, one byte per sample scaled
// to `bits_per_component` (JP2StripeImpl); otherwise the image is composed to RGB, 3 bytes
// per pixel (JP2CompImpl). Owns its attached filter, which the constructor reads whole.
//
// The constructor raises when the data cannot be opened ("NULL stream", "JPXDecode: An error
// occurred reading the image"); an error while decoding ends the data without raising.
class JPXDecode : public BufFilter {
public:
    // `components` is the image's component count (all ones when not known).
    JPXDecode(std::unique_ptr<Filter> attached, uint32_t components, uint32_t bits_per_component,
              bool stripes);
    ~JPXDecode() override;

    const char* GetName() const override { return "JPXDecode"; }
    void Flush() override {}

    // Reads the header of a JP2 file (a bare code-stream fails): image width and height, the
    // number of components and the bit depth of the first one. False when anything fails;
    // the outputs are then unspecified. Reads `filter` to its end.
    static bool ReadHeaderInfo(Filter* filter, uint32_t& width, uint32_t& height,
                               uint32_t& components, uint32_t& bit_depth);

protected:
    size_t Process() override;

private:
    std::unique_ptr<JP2Impl> mp_impl;
    bool m_finished = false;
};

} // namespace plx::Filters
