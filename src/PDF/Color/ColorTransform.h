#pragma once

#include <cstdint>

namespace plx::PDF::Color {

// A colour conversion made by a colour-management module. Transforms a space creates
// from profiles belong to that space; those the module hands out for the device spaces
// stay the module's.
class ColorTransform {
public:
    virtual ~ColorTransform() = default;
    // One colour: as many input components as the source has, as many outputs as the
    // target has; `in` and `out` may be the same array.
    virtual void Convert(const double* in, double* out) const = 0;
    // A row of interleaved 8-bit samples, `in_len` counted in input bytes; `out` gets the
    // target's samples per pixel.
    virtual void ConvertRow(const uint8_t* in, uint32_t in_len, uint8_t* out) const = 0;
};

} // namespace plx::PDF::Color
