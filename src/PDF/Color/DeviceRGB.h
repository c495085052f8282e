#pragma once

#include "PDF/Color/ColorSpaceImpl.h"

namespace plx::PDF::Color {

// The DeviceRGB space: three components, initial colour black.
// Holds only the object it was built from; no conversion takes a lock.
class DeviceRGB final : public ColorSpaceImpl {
public:
    explicit DeviceRGB(SDF::Obj* obj) : ColorSpaceImpl(obj) {}

    ColorSpace::Type GetType() const override;
    int32_t GetComponentNum() const override;
    void InitColor(ColorValue& color) const override;

    using ColorSpaceImpl::Convert2Gray;
    void Convert2Gray(const ColorValue& in, ColorValue& out) const override;
    void Convert2RGB(const uint8_t* in, uint32_t in_len, uint8_t* out) const override;
    void Convert2RGB(const ColorValue& in, ColorValue& out) const override;
    void Convert2CMYK(const uint8_t* in, uint32_t in_len, uint8_t* out) const override;
    void Convert2CMYK(const ColorValue& in, ColorValue& out) const override;

    // The RGB-to-CMYK formula that other kinds fall back on: the complements clamped to 0
    // to 1, the smallest of them taken out as black. `rgb` and `cmyk` may overlap.
    static void RGBToCMYK(const double* rgb, double* cmyk);
    // The same conversion through the colour-management module's RGB-to-CMYK transform
    // when one is installed, as every RGB-to-CMYK conversion of a colour goes.
    static void ManagedRGBToCMYK(const double* rgb, double* cmyk);
};

} // namespace plx::PDF::Color
