#pragma once

#include <vector>

#include "PDF/Color/ColorSpaceImpl.h"

namespace plx::PDF::Color {

// The Indexed space ([/Indexed base hival lookup]): one component, an index into a table
// of hival + 1 colours of the base space, n bytes each (n the base's component count),
// read once from a string or a stream. Indices above hival have no colour.
//
// The base space may be replaced (SetBaseColorSpace), unsynchronised with conversions;
// the table keeps its layout, and a base that reads more components than the table holds
// reads zeros for the rest.
class Indexed final : public ColorSpaceImpl {
public:
    // Raises "Indexed hival can be no greater than 255", "Indexed hival can not be
    // negative", "Lookup table string too short for Indexed ColorSpace", and the errors of
    // building the base space or reading the elements.
    explicit Indexed(SDF::Obj* obj);

    ColorSpace::Type GetType() const override { return ColorSpace::e_indexed; }
    int32_t GetComponentNum() const override { return 1; }
    void InitColor(ColorValue& color) const override;
    // One component: low 0, range hival.
    void InitComponentRanges(std::vector<double>& low, std::vector<double>& range) const override;

    // Samples are indices: each byte's colour is looked up unscaled.
    void Convert2Gray(const uint8_t* in, uint32_t in_len, uint8_t* out) const override;
    // The input rounded to the nearest integer, of which the low eight bits are the index.
    void Convert2Gray(const ColorValue& in, ColorValue& out) const override;
    // An index above hival repeats the previous pixel's output (0 for the first).
    void Convert2RGB(const uint8_t* in, uint32_t in_len, uint8_t* out) const override;
    void Convert2RGB(const ColorValue& in, ColorValue& out) const override;
    void Convert2CMYK(const uint8_t* in, uint32_t in_len, uint8_t* out) const override;
    void Convert2CMYK(const ColorValue& in, ColorValue& out) const override;

    ColorSpace GetBaseColorSpace() const override { return m_base; }
    void SetBaseColorSpace(const ColorSpace& cs) override { m_base = cs; }
    int32_t GetHighVal() const override { return m_highval; }
    // (hival + 1) x GetBaseCompNum() bytes; valid while the space lives.
    const uint8_t* GetLookupTable() const override { return m_lookup.data(); }
    // The base colour of an index up to hival (n components); above it `out` is left as
    // it was.
    void GetBaseColor(uint8_t index, ColorValue& out) const override;
    int32_t GetBaseCompNum() const override { return m_base_comps; }

    // The base space of the Indexed space `cs` holds.
    static ColorSpace GetBaseOf(const ColorSpace& cs);

private:
    void Init();
    // The base colour of `index` (components starting at 0) converted by `convert`.
    void ConvertIndex(const ColorValue& in, ColorValue& out,
                      void (ColorSpace::*convert)(const ColorValue&, ColorValue&) const) const;
    template <uint32_t kOut>
    void ConvertRow(const uint8_t* in, uint32_t in_len, uint8_t* out,
                    void (ColorSpace::*convert)(const ColorValue&, ColorValue&) const) const;
    // A colour value with room for the table's and the base's components, all 0.
    ColorValue MakeBaseColor() const;

    ColorSpace m_base;
    int32_t m_highval = 0;
    int32_t m_base_comps = 0;
    std::vector<uint8_t> m_lookup;
    std::vector<double> m_low;
    std::vector<double> m_range;
};

} // namespace plx::PDF::Color
