#pragma once

#include <cstdint>
#include <memory>

namespace plx::Filters {
class Filter;
}

namespace plx::PDF::Color {

class ColorProfile;
class ColorTransform;

// An optional colour-management module, reached through
// Resource::GetColorManagementModule. When one is installed, the colour spaces ask it for
// profiles and transforms before they use their own formulas; a null answer from any
// operation sends them back to their formulas. This system installs no module, so the
// formulas are what runs; the interface states what a module would have to offer.
//
// Profiles and transforms returned by the Open/Create operations belong to the caller;
// the device transforms (Get...Transform) and target profiles stay the module's.
class ColorManagementModule {
public:
    // The only kind the library keeps installed.
    static constexpr int32_t kSupportedKind = 2;

    virtual ~ColorManagementModule() = default;

    virtual int32_t GetKind() const = 0;
    // Target profiles of the conversions to grey, RGB and CMYK, or null.
    virtual ColorProfile* GetGrayProfile() = 0;
    virtual ColorProfile* GetRGBProfile() = 0;
    virtual ColorProfile* GetCMYKProfile() = 0;
    // A profile from the decoded data of an ICC profile stream (taken over); `size_hint`
    // is the expected byte count. Null when the data is no usable profile.
    virtual std::unique_ptr<ColorProfile> OpenProfile(std::unique_ptr<Filters::Filter> data,
                                                      uint32_t size_hint) = 0;
    virtual std::unique_ptr<ColorTransform> CreateTransform(ColorProfile& source,
                                                            ColorProfile& target) = 0;
    // Transforms of the device spaces, or null.
    virtual ColorTransform* GetRGBToCMYKTransform() = 0;
    virtual ColorTransform* GetCMYKToRGBTransform() = 0;
    virtual ColorTransform* GetGrayToRGBTransform() = 0;
    virtual ColorTransform* GetGrayToCMYKTransform() = 0;
    // A profile for Lab input under the given white point.
    virtual std::unique_ptr<ColorProfile> CreateLabProfile(double xw, double yw, double zw) = 0;
};

} // namespace plx::PDF::Color
