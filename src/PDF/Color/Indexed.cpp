/*
 * Maps indices to colours of a base space through a byte table, then lets the base space do the
 * conversion. Init copies the table and the base's component ranges once; GetBaseColor turns a
 * table entry into real component values, and the conversions pass those to the base. Single
 * colours and grey rows go through ConvertIndex, while RGB and CMYK rows go through ConvertRow,
 * and the two treat an index above hival differently.
 */
#include "PDF/Color/Indexed.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "Common/Exception.h"
#include "Filters/Filter.h"
#include "Filters/FilterReader.h"
#include "PDF/Color/ColorByte.h"
#include "PDF/ColorValue.h"
#include "SDF/Objects/NumberCast.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Color {

Indexed::Indexed(SDF::Obj* obj) : ColorSpaceImpl(obj) {
    Init();
}

void Indexed::Init() {
    const SDF::Obj* obj = GetSDFObj();
    m_base = ColorSpace(obj->GetAt(1));
    m_highval = SDF::ToInt32(obj->GetAt(2)->GetNumber());
    // Both bounds are checked before the table is sized. The largest hival, 255, over a
    // three-component base needs 256 x 3 = 768 bytes, whereas a hival of -2 would wrap to a huge
    // size_t.
    PLX_VERIFY_AS(m_highval < 256, "m_highval<256", "Indexed hival can be no greater than 255");
    PLX_VERIFY_AS(m_highval >= 0, "m_highval>=0", "Indexed hival can not be negative");
    m_base_comps = m_base.GetComponentNum();
    const size_t lookup_sz = static_cast<size_t>(m_highval + 1) * static_cast<size_t>(m_base_comps);
    m_lookup.assign(lookup_sz, 0);

    const SDF::Obj* lookup = obj->GetAt(3);
    if (lookup->IsStream()) {
        // A short stream leaves the rest of the table 0.
        std::unique_ptr<Filters::Filter> data = lookup->GetDecodedStream();
        Filters::FilterReader reader(data.get());
        reader.Read(m_lookup.data(), lookup_sz);
    } else {
        // Unlike a stream, a string must fill the whole table; bytes beyond lookup_sz are ignored.
        PLX_VERIFY_AS(lookup->Size() >= lookup_sz, "(int)lookup->Size()>=lookup_sz",
                      "Lookup table string too short for Indexed ColorSpace");
        // A base without components gives an empty table, whose data pointer may be null, and
        // memcpy must not be given a null pointer even for zero bytes.
        if (lookup_sz > 0) std::memcpy(m_lookup.data(), lookup->GetBuffer(), lookup_sz);
    }
    // Read once, from the base present at construction. SetBaseColorSpace leaves these ranges and
    // the table as they are.
    m_base.InitComponentRanges(m_low, m_range);
}

void Indexed::InitColor(ColorValue& color) const {
    color[0] = 0.0;
}

void Indexed::InitComponentRanges(std::vector<double>& low, std::vector<double>& range) const {
    low.assign(1, 0.0);
    range.assign(1, static_cast<double>(m_highval));
}

void Indexed::GetBaseColor(uint8_t index, ColorValue& out) const {
    if (index > m_highval) return;
    const uint32_t n = static_cast<uint32_t>(m_base_comps);
    out.Resize(n);
    // Entries are packed n bytes apart: with n of 3, index 2 starts at byte 6. A byte is then
    // stretched over its component's range, so with low -100 and width 200, byte 0 gives -100 and
    // byte 255 gives 100.
    const uint8_t* entry = &m_lookup[static_cast<size_t>(index) * n];
    for (uint32_t j = 0; j < n; ++j) out[j] = entry[j] / 255.0 * m_range[j] + m_low[j];
}

ColorValue Indexed::MakeBaseColor() const {
    ColorValue color;
    color.Resize(static_cast<uint32_t>(std::max(m_base_comps, m_base.GetComponentNum())));
    // These zeros are what gets converted when the index is above hival, because GetBaseColor then
    // leaves the colour untouched.
    std::fill_n(color.Data(), color.Size(), 0.0);
    return color;
}

void Indexed::ConvertIndex(const ColorValue& in, ColorValue& out,
                           void (ColorSpace::*convert)(const ColorValue&, ColorValue&)
                               const) const {
    // An input of 2.6 selects entry 3, and 256 wraps to entry 0. The index is taken before
    // anything is written to `out`, so `in` and `out` may be the same object.
    const auto index = static_cast<uint8_t>(static_cast<uint32_t>(SDF::ToInt32(in[0] + 0.5)));
    ColorValue base_color = MakeBaseColor();
    GetBaseColor(index, base_color);
    (m_base.*convert)(base_color, out);
}

void Indexed::Convert2Gray(const ColorValue& in, ColorValue& out) const {
    ConvertIndex(in, out, &ColorSpace::Convert2Gray);
}

void Indexed::Convert2RGB(const ColorValue& in, ColorValue& out) const {
    ConvertIndex(in, out, &ColorSpace::Convert2RGB);
}

void Indexed::Convert2CMYK(const ColorValue& in, ColorValue& out) const {
    ConvertIndex(in, out, &ColorSpace::Convert2CMYK);
}

void Indexed::Convert2Gray(const uint8_t* in, uint32_t in_len, uint8_t* out) const {
    ColorValue color;
    for (const uint8_t* end = in + in_len; in != end; ++in, ++out) {
        color[0] = *in;
        // Converts in place, which ConvertIndex allows. A byte above hival yields the grey of an
        // all-zero base colour here, not the previous pixel's grey.
        Convert2Gray(color, color);
        *out = ComponentToByte(color[0]);
    }
}

template <uint32_t kOut>
void Indexed::ConvertRow(const uint8_t* in, uint32_t in_len, uint8_t* out,
                         void (ColorSpace::*convert)(const ColorValue&, ColorValue&) const) const {
    ColorValue base_color = MakeBaseColor();
    // Lives across pixels so that a skipped index can repeat it: with hival 1, the bytes 1, 5, 0
    // give the colour of entry 1 twice and then that of entry 0.
    ColorValue running; // starts at 0
    for (const uint8_t* end = in + in_len; in != end; ++in, out += kOut) {
        const uint8_t index = *in;
        if (index <= m_highval) {
            GetBaseColor(index, base_color);
            (m_base.*convert)(base_color, running);
        }
        for (uint32_t i = 0; i < kOut; ++i) out[i] = ComponentToByte(running[i]);
    }
}

void Indexed::Convert2RGB(const uint8_t* in, uint32_t in_len, uint8_t* out) const {
    ConvertRow<3>(in, in_len, out, &ColorSpace::Convert2RGB);
}

void Indexed::Convert2CMYK(const uint8_t* in, uint32_t in_len, uint8_t* out) const {
    ConvertRow<4>(in, in_len, out, &ColorSpace::Convert2CMYK);
}

ColorSpace Indexed::GetBaseOf(const ColorSpace& cs) {
    // The cast is unchecked, so the caller must know that `cs` holds an Indexed space.
    return static_cast<const Indexed*>(cs.GetImpl())->m_base;
}

} // namespace plx::PDF::Color
