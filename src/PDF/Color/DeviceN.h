#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <vector>

#include "PDF/Color/ColorRows.h"
#include "PDF/Color/ColorSpaceImpl.h"
#include "PDF/Color/TintTransform.h"

namespace plx::PDF::Color {

class Separation;

// The DeviceN space ([/DeviceN names alternate tintTransform attributes]): n tints (1 to
// kMaxComponents), mapped by the tint transform into the alternate space. When the
// attributes' /Colorants describe every colorant by a Separation space, the colorants'
// own colours are mixed instead (each weighted by 1 - its /MixingHints /Solidities
// value). The process-colorant data is worked out once, on first request.
class DeviceN final : public ColorSpaceImpl {
public:
    static constexpr int32_t kMaxComponents = 32;

    // Raises "Corrupt DeviceN ColorSpace - too many channels" beyond kMaxComponents names,
    // "Corrupt DeviceN ColorSpace - no channels" without any (such a space would never
    // advance through a row), TintTransform::Build's errors, and what building a
    // colorant's Separation space raises.
    explicit DeviceN(SDF::Obj* obj);
    ~DeviceN() override;

    ColorSpace::Type GetType() const override { return ColorSpace::e_device_n; }
    int32_t GetComponentNum() const override { return m_component_num; }
    void InitColor(ColorValue& color) const override;

    using ColorSpaceImpl::Convert2Gray;
    void Convert2Gray(const ColorValue& in, ColorValue& out) const override;
    void Convert2RGB(const uint8_t* in, uint32_t in_len, uint8_t* out) const override;
    void Convert2RGB(const ColorValue& in, ColorValue& out) const override;
    void Convert2CMYK(const uint8_t* in, uint32_t in_len, uint8_t* out) const override;
    void Convert2CMYK(const ColorValue& in, ColorValue& out) const override;

    ColorSpace GetAlternateColorSpace() const override { return m_tint.GetAlternate(); }
    void SetAlternateColorSpace(const ColorSpace& cs) override { m_tint.SetAlternate(cs); }
    // True when every colorant is named None.
    bool IsNone() const override { return m_all_none; }
    // The 1-based positions of Cyan, Magenta, Yellow and Black among the names (0 when
    // absent), and one process channel per colorant (0 to 3, -1 for a spot colorant);
    // null when no process colorant is named. Raises the object model's error when a name
    // is not one.
    const int32_t* GetProcessColorantIndices() const override;
    const int32_t* GetColorantProcessChannels() const override;

    // Whether the colorants are mixed from their own Separation spaces.
    bool MixesColorants() const { return !m_colorants.empty(); }

private:
    struct Colorant {
        std::unique_ptr<Separation> cs;
        double solidity = 0;
    };

    void ReadColorants(const SDF::Obj& names, const SDF::Obj& attributes);
    void ComputeProcessColorants() const;
    // Mixes the colorants' colours for `target` into `out`.
    void Mix(LastColorCache::Target target, const ColorValue& in, ColorValue& out) const;
    template <uint32_t kOut>
    void ConvertRow(const uint8_t* in, uint32_t in_len, uint8_t* out,
                    OneColorConversion convert) const;

    TintTransform m_tint;
    int32_t m_component_num = 0;
    bool m_all_none = false;
    std::vector<Colorant> m_colorants;
    mutable std::once_flag m_process_once;
    mutable std::array<int32_t, 4> m_process_indices = {0, 0, 0, 0};
    mutable int32_t m_process_count = 0;
    mutable std::vector<int32_t> m_process_channels;
};

} // namespace plx::PDF::Color
