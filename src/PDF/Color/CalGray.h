#pragma once

#include "PDF/Color/CIEWhitePoint.h"
#include "PDF/Color/ColorSpaceImpl.h"

namespace plx::PDF::Color {

// The CalGray space ([/CalGray dict]): one component A, raised to /Gamma (default 1),
// scaled by the white point into CIE XYZ and converted to RGB; grey and CMYK go through
// that RGB. Fixed at construction; no conversion takes a lock.
class CalGray final : public ColorSpaceImpl {
public:
    // Raises the object model's errors for a missing dictionary or /WhitePoint.
    explicit CalGray(SDF::Obj* obj);

    ColorSpace::Type GetType() const override { return ColorSpace::e_cal_gray; }
    int32_t GetComponentNum() const override { return 1; }
    void InitColor(ColorValue& color) const override;

    using ColorSpaceImpl::Convert2Gray;
    void Convert2Gray(const ColorValue& in, ColorValue& out) const override;
    void Convert2RGB(const uint8_t* in, uint32_t in_len, uint8_t* out) const override;
    void Convert2RGB(const ColorValue& in, ColorValue& out) const override;
    void Convert2CMYK(const uint8_t* in, uint32_t in_len, uint8_t* out) const override;
    void Convert2CMYK(const ColorValue& in, ColorValue& out) const override;

private:
    CIEWhitePoint m_white;
    double m_gamma = 1;
};

} // namespace plx::PDF::Color
