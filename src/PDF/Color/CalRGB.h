#pragma once

#include "PDF/Color/CIEWhitePoint.h"
#include "PDF/Color/ColorSpaceImpl.h"

namespace plx::PDF::Color {

// The CalRGB space ([/CalRGB dict]): components A, B, C raised to /Gamma (default 1 each)
// and mixed by /Matrix (default identity) into CIE XYZ, then converted to RGB. Grey comes
// from the components themselves, and RGB rows are copied uncalibrated, as for DeviceRGB.
// Fixed at construction; no conversion takes a lock.
class CalRGB final : public ColorSpaceImpl {
public:
    // Raises the object model's errors for a missing dictionary or /WhitePoint and for
    // short /Gamma or /Matrix arrays.
    explicit CalRGB(SDF::Obj* obj);

    ColorSpace::Type GetType() const override { return ColorSpace::e_cal_rgb; }
    int32_t GetComponentNum() const override { return 3; }
    void InitColor(ColorValue& color) const override;

    using ColorSpaceImpl::Convert2Gray;
    void Convert2Gray(const ColorValue& in, ColorValue& out) const override;
    void Convert2RGB(const uint8_t* in, uint32_t in_len, uint8_t* out) const override;
    void Convert2RGB(const ColorValue& in, ColorValue& out) const override;
    void Convert2CMYK(const uint8_t* in, uint32_t in_len, uint8_t* out) const override;
    void Convert2CMYK(const ColorValue& in, ColorValue& out) const override;

private:
    CIEWhitePoint m_white;
    double m_gamma[3] = {1, 1, 1};
    double m_matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};

} // namespace plx::PDF::Color
