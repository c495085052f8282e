#pragma once

#include "PDF/Color/ColorSpaceImpl.h"

namespace plx::PDF::Color {

// The Pattern space: no components of its own, painted through its pattern rather than
// through any conversion, so every conversion and the initial colour leave their output
// as it was. Built from [/Pattern base] it holds the underlying space of uncoloured
// tiling patterns (a handle, shared or owned as any ColorSpace); built from a name it has
// none.
class Pattern final : public ColorSpaceImpl {
public:
    // Raises what ColorSpace raises for an unusable underlying space.
    explicit Pattern(SDF::Obj* obj);

    ColorSpace::Type GetType() const override;
    int32_t GetComponentNum() const override;
    void InitColor(ColorValue& color) const override;

    using ColorSpaceImpl::Convert2Gray;
    void Convert2Gray(const ColorValue& in, ColorValue& out) const override;
    void Convert2RGB(const uint8_t* in, uint32_t in_len, uint8_t* out) const override;
    void Convert2RGB(const ColorValue& in, ColorValue& out) const override;
    void Convert2CMYK(const uint8_t* in, uint32_t in_len, uint8_t* out) const override;
    void Convert2CMYK(const ColorValue& in, ColorValue& out) const override;

    // The underlying space, possibly empty. Setting it is not synchronised with readers.
    ColorSpace GetBaseColorSpace() const override;
    void SetBaseColorSpace(const ColorSpace& cs) override;

private:
    ColorSpace m_base;
};

} // namespace plx::PDF::Color
