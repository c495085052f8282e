#pragma once

#include "PDF/Color/ColorSpaceImpl.h"

namespace plx::PDF::Color {

// The DeviceCMYK space: four components, initial colour black (0, 0, 0, 1). Its RGB
// colours interpolate between the RGB values of the corners of the CMYK cube rather than
// complementing the components.
// Holds only the object it was built from; no conversion takes a lock.
class DeviceCMYK final : public ColorSpaceImpl {
public:
    explicit DeviceCMYK(SDF::Obj* obj) : ColorSpaceImpl(obj) {}

    ColorSpace::Type GetType() const override;
    int32_t GetComponentNum() const override;
    void InitColor(ColorValue& color) const override;

    using ColorSpaceImpl::Convert2Gray;
    void Convert2Gray(const ColorValue& in, ColorValue& out) const override;
    void Convert2RGB(const uint8_t* in, uint32_t in_len, uint8_t* out) const override;
    void Convert2RGB(const ColorValue& in, ColorValue& out) const override;
    void Convert2CMYK(const uint8_t* in, uint32_t in_len, uint8_t* out) const override;
    void Convert2CMYK(const ColorValue& in, ColorValue& out) const override;

    // The CMYK-to-RGB interpolation, each result clamped to 0 to 1. `cmyk` and `rgb` may
    // overlap.
    static void CMYKToRGB(const double* cmyk, double* rgb);
};

} // namespace plx::PDF::Color
