#pragma once

#include <memory>

#include "PDF/Color/CIEWhitePoint.h"
#include "PDF/Color/ColorSpaceImpl.h"
#include "PDF/Color/ManagedTransforms.h"

namespace plx::PDF::Color {

// The Lab space ([/Lab dict]): L in 0 to 100, a and b within /Range (default -100 to 100
// each), converted through CIE XYZ under the white point to RGB; grey and CMYK go through
// that RGB unless a colour-management module gives transforms (made once, under the
// space's lock; never, in this system).
class Lab final : public ColorSpaceImpl {
public:
    // Raises the object model's errors for a missing dictionary or /WhitePoint and for a
    // short /Range.
    explicit Lab(SDF::Obj* obj);
    ~Lab() override;

    ColorSpace::Type GetType() const override { return ColorSpace::e_lab; }
    int32_t GetComponentNum() const override { return 3; }
    void InitColor(ColorValue& color) const override;
    // L: low 0, range 100; a and b: low and width of their /Range pair.
    void InitComponentRanges(std::vector<double>& low, std::vector<double>& range) const override;

    using ColorSpaceImpl::Convert2Gray;
    void Convert2Gray(const ColorValue& in, ColorValue& out) const override;
    void Convert2RGB(const uint8_t* in, uint32_t in_len, uint8_t* out) const override;
    void Convert2RGB(const ColorValue& in, ColorValue& out) const override;
    void Convert2CMYK(const uint8_t* in, uint32_t in_len, uint8_t* out) const override;
    void Convert2CMYK(const ColorValue& in, ColorValue& out) const override;

private:
    // The module's transform for `target`, from a Lab profile of this white point.
    ColorTransform* GetTransform(ManagedTransforms::Target target) const;
    // Runs `t` on the colour with L, a and b normalised to 0 to 1.
    void ConvertNormalised(const ColorTransform& t, const ColorValue& in, ColorValue& out) const;
    template <uint32_t kOut>
    void ConvertRow(const uint8_t* in, uint32_t in_len, uint8_t* out,
                    OneColorConversion convert) const;

    CIEWhitePoint m_white;
    double m_range[4] = {-100, 100, -100, 100}; // amin, amax, bmin, bmax
    mutable ManagedTransforms m_transforms;
    mutable std::unique_ptr<ColorProfile> m_profile;
};

} // namespace plx::PDF::Color
