#pragma once

#include <array>
#include <mutex>
#include <string>

#include "PDF/Color/ColorSpaceImpl.h"
#include "PDF/Color/TintTransform.h"

namespace plx::PDF::Color {

// The Separation space ([/Separation name alternate tintTransform]): one tint, mapped by
// the tint transform into the alternate space, except for the colorant All (every
// colorant at the tint: grey 1 - t). The process-colorant data (whether the name is Cyan,
// Magenta, Yellow or Black) is worked out once, on first request, under the space's lock.
class Separation final : public ColorSpaceImpl {
public:
    // Raises the object model's errors for missing elements or a name that is not one,
    // and TintTransform::Build's errors.
    explicit Separation(SDF::Obj* obj);

    ColorSpace::Type GetType() const override { return ColorSpace::e_separation; }
    int32_t GetComponentNum() const override { return 1; }
    void InitColor(ColorValue& color) const override;

    using ColorSpaceImpl::Convert2Gray;
    void Convert2Gray(const ColorValue& in, ColorValue& out) const override;
    void Convert2RGB(const uint8_t* in, uint32_t in_len, uint8_t* out) const override;
    void Convert2RGB(const ColorValue& in, ColorValue& out) const override;
    void Convert2CMYK(const uint8_t* in, uint32_t in_len, uint8_t* out) const override;
    void Convert2CMYK(const ColorValue& in, ColorValue& out) const override;

    ColorSpace GetAlternateColorSpace() const override { return m_tint.GetAlternate(); }
    void SetAlternateColorSpace(const ColorSpace& cs) override { m_tint.SetAlternate(cs); }
    Function GetTintFunction() const override { return m_tint.GetFunction(); }
    bool IsAll() const override { return m_all; }
    bool IsNone() const override { return m_none; }
    // Four flags (Cyan, Magenta, Yellow, Black) and the one process channel (0 to 3), or
    // null for a spot colorant.
    const int32_t* GetProcessColorantIndices() const override;
    const int32_t* GetColorantProcessChannels() const override;

private:
    void ComputeProcessColorants() const;

    TintTransform m_tint;
    std::string m_name;
    bool m_all = false;
    bool m_none = false;
    mutable std::once_flag m_process_once;
    mutable std::array<int32_t, 4> m_process_flags = {0, 0, 0, 0};
    mutable int32_t m_process_channel = -1;
};

} // namespace plx::PDF::Color
