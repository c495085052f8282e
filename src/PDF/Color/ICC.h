#pragma once

#include <memory>
#include <vector>

#include "PDF/Color/ColorSpaceImpl.h"
#include "PDF/Color/ManagedTransforms.h"

namespace plx::PDF::Color {

class ColorProfile;

// The ICCBased space ([/ICCBased stream], or a profile stream given directly): N
// components converted through colour-management transforms when a module is installed,
// else through the alternate space (/Alternate, or DeviceGray, DeviceRGB or DeviceCMYK for
// N of 1, 3 or 4; an /Alternate of more components than N is not used). No module is
// installed in this system, so the alternate converts.
//
// The profile is opened on first need (at construction when the document records issues)
// and kept; the transforms are made once each. Both happen under the space's own lock.
class ICC final : public ColorSpaceImpl {
public:
    // Bound on N, as for DeviceN.
    static constexpr int32_t kMaxComponents = 32;

    // Raises the missing-key error without /N, "N in ICC is out of range" for N outside 1
    // to kMaxComponents, "N in ICC must be 1, 3, or 4" when no usable /Alternate stands in
    // for another N, and what building /Alternate raises.
    explicit ICC(SDF::Obj* obj);
    ~ICC() override;

    ColorSpace::Type GetType() const override { return ColorSpace::e_icc; }
    int32_t GetComponentNum() const override { return m_n; }
    // Every component 0 (as far as the value holds them).
    void InitColor(ColorValue& color) const override;
    // The /Range pairs (default 0 to 1) as low values and widths.
    void InitComponentRanges(std::vector<double>& low, std::vector<double>& range) const override;

    using ColorSpaceImpl::Convert2Gray;
    void Convert2Gray(const ColorValue& in, ColorValue& out) const override;
    void Convert2RGB(const uint8_t* in, uint32_t in_len, uint8_t* out) const override;
    void Convert2RGB(const ColorValue& in, ColorValue& out) const override;
    void Convert2CMYK(const uint8_t* in, uint32_t in_len, uint8_t* out) const override;
    void Convert2CMYK(const ColorValue& in, ColorValue& out) const override;

    // The alternate space; setting it is not supported and changes nothing.
    ColorSpace GetAlternateColorSpace() const override { return m_alternate; }

    // The opened profile, or null (always without a module). Records issue 232 for an
    // unusable profile and 233 for a channel count other than N when the document
    // records issues. Borrowed; valid while the space lives.
    ColorProfile* GetProfile() const;

private:
    // The predefined space for N of 1, 3 or 4; raises for any other N.
    void SetAltCSFromCompNum();
    // The profile stream: the array's second element, or the object itself.
    SDF::Obj* GetProfileStream() const;
    // GetProfile with the space's lock held.
    ColorProfile* OpenProfile() const;
    ColorTransform* GetTransform(ManagedTransforms::Target target) const;
    // Runs `t` on the colour, normalising Lab input when the profile takes it.
    void ConvertManaged(const ColorTransform& t, const ColorValue& in, ColorValue& out) const;

    int32_t m_n = 0;
    ColorSpace m_alternate;
    bool m_rows_by_alternate = true; // the alternate reads N components too
    std::vector<double> m_ranges;    // low, high per component
    mutable ManagedTransforms m_transforms;
    mutable std::unique_ptr<ColorProfile> m_profile;
    mutable bool m_lab_input = false;
};

} // namespace plx::PDF::Color
