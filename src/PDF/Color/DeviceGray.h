#pragma once

#include "PDF/Color/ColorSpaceImpl.h"

namespace plx::PDF::Color {

// The DeviceGray space: one component, initial colour black (component 0 set to 0; the
// others are left as they were).
// Holds only the object it was built from; no conversion takes a lock.
class DeviceGray final : public ColorSpaceImpl {
public:
    explicit DeviceGray(SDF::Obj* obj) : ColorSpaceImpl(obj) {}

    ColorSpace::Type GetType() const override;
    int32_t GetComponentNum() const override;
    void InitColor(ColorValue& color) const override;

    using ColorSpaceImpl::Convert2Gray;
    void Convert2Gray(const ColorValue& in, ColorValue& out) const override;
    void Convert2RGB(const uint8_t* in, uint32_t in_len, uint8_t* out) const override;
    void Convert2RGB(const ColorValue& in, ColorValue& out) const override;
    void Convert2CMYK(const uint8_t* in, uint32_t in_len, uint8_t* out) const override;
    void Convert2CMYK(const ColorValue& in, ColorValue& out) const override;
};

} // namespace plx::PDF::Color
