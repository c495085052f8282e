/*
 * Turns a mesh shading's dictionary into scales and ranges, and raw bit samples into coordinates
 * and colours. The constructor reads and checks the entries once; after that ReadColor pulls raw
 * values from the bit stream and DecodeColor maps them to final components, through the palette or
 * the functions where the shading has them. Keeping the two steps apart lets a caller carry raw
 * values over before decoding them, as patches that share an edge do. Both steps take their value
 * count from the /Decode ranges, so a buffer filled by one fits the other.
 */
#include "PDF/Shading/MeshDecoder.h"

#include <algorithm>
#include <cmath>

#include "Common/Exception.h"
#include "Filters/BitStreamReader.h"
#include "SDF/Objects/ArrayValues.h"
#include "PDF/Color/ColorSpaceImpl.h"
#include "PDF/ColorValue.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/NumberCast.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Shd {

namespace {

uint32_t ReadBits(const SDF::Obj& shading, SDF::PredefinedName key) {
    const int32_t bits = SDF::ToInt32(shading.Get(key).Value()->GetNumber());
    PLX_VERIFY_AS(bits >= 1 && bits <= 32, "bits>=1 && bits<=32",
                  "BitsPerSample per sample is not valid.");
    return static_cast<uint32_t>(bits);
}

// The largest value of `bits` bits, as a double.
double MaxValue(uint32_t bits) {
    // ldexp works in doubles, so a width of 32 gives 4294967295, where shifting a 32-bit integer
    // that far would be undefined. Eight bits give 255.
    return std::ldexp(1.0, static_cast<int>(bits)) - 1.0;
}

} // namespace

MeshDecoder::MeshDecoder(const SDF::Obj& shading, int shading_type, const ColorSpace& cs)
    : m_shading_type(shading_type), m_cs(cs) {
    const int message_type = shading_type == 5 ? 4 : shading_type;
    m_bits_per_coordinate = ReadBits(shading, SDF::e_BitsPerCoordinate);
    m_bits_per_component = ReadBits(shading, SDF::e_BitsPerComponent);
    if (shading_type == 5) {
        const int32_t vertices_per_row =
            SDF::ToInt32(shading.Get(SDF::e_VerticesPerRow).Value()->GetNumber());
        PLX_VERIFY_AS(vertices_per_row >= 2, "vertices_per_row>=2",
                      "VerticesPerRow must be greater than 2");
        m_vertices_per_row = vertices_per_row;
    } else {
        m_bits_per_flag = ReadBits(shading, SDF::e_BitsPerFlag);
    }

    const SDF::Obj* dec = shading.Get(SDF::e_Decode).Value();
    const size_t dec_sz = dec->Size();
    PLX_VERIFY_AS(dec->IsArray() && dec_sz >= 6, "dec->IsArray() && dec_sz>=6", "%s",
                  shading_type == 6 ? "Bad Decode Array" : "Bad Decode array");
    m_decode = ReadNumbers(*dec);
    // Raw 0 lands on the lower bound and the largest raw value on the upper one: with 8 bits and
    // bounds 0 and 510 the scale is 2, so raw 100 becomes 200.
    m_xscale = (m_decode[1] - m_decode[0]) / MaxValue(m_bits_per_coordinate);
    m_yscale = (m_decode[3] - m_decode[2]) / MaxValue(m_bits_per_coordinate);
    const double component_max = MaxValue(m_bits_per_component);
    // Here i stands on the upper bound of each pair after the two coordinate pairs, so an unpaired
    // last element is ignored. Six numbers give one range, ten give three. The cap keeps ReadColor
    // within buffers of kMaxRanges values.
    for (size_t i = 5; i < dec_sz && i < 5 + 2 * kMaxRanges; i += 2)
        m_ranges.push_back({m_decode[i - 1], (m_decode[i] - m_decode[i - 1]) / component_max});

    PLX_VERIFY(m_cs, "NULL ColorSpace");
    m_indexed = m_cs.GetType() == ColorSpace::e_indexed;
    m_components = static_cast<uint32_t>(m_indexed ? m_cs.GetBaseColorSpace().GetComponentNum()
                                                   : m_cs.GetComponentNum());

    if (SDF::Obj* function = shading.FindObj(SDF::e_Function)) {
        const bool indexed_color = m_indexed;
        PLX_VERIFY(!indexed_color,
                   "Indexed color space is not allowed if evaluation function is present");
        m_functions.Build(*function, 1, m_cs, message_type);
    }
}

void MeshDecoder::ReadColor(Filters::BitStreamReader& reader, uint32_t* raw) const {
    for (size_t k = 0; k < m_ranges.size(); ++k) raw[k] = reader.GetSample(m_bits_per_component);
}

void MeshDecoder::DecodeColor(const uint32_t* raw, ColorValue& color) const {
    const size_t comps = m_ranges.size();
    const int message_type = m_shading_type == 5 ? 4 : m_shading_type;
    if (m_indexed) {
        PLX_VERIFY_AS(comps == 1, "comps==1", "Invalid parameter in type %d shading", message_type);
        const double index = raw[0] * m_ranges[0].scale + m_ranges[0].min;
        // Sized for the base space, because the palette lookup yields base components rather than
        // an index.
        color.Resize(m_components);
        m_cs.GetImpl()->GetBaseColor(
            static_cast<uint8_t>(static_cast<uint32_t>(SDF::ToInt32(index))), color);
        return;
    }
    // Patch meshes take one parametric value per corner when functions are present.
    if (!m_functions.empty() && m_shading_type >= 6)
        PLX_VERIFY_AS(comps == 1, "comps==1", "Invalid parameter in type %d shading", message_type);
    color.Resize(std::max<uint32_t>(m_components, 1));
    double* out = color.Data();
    const size_t kept = std::min<size_t>(comps, m_components);
    for (size_t k = 0; k < kept; ++k) out[k] = raw[k] * m_ranges[k].scale + m_ranges[k].min;
    std::fill(out + kept, out + color.Size(), 0.0);
    if (!m_functions.empty()) {
        // The functions were built for one input, so the first decoded value serves as t, and Eval
        // replaces the components filled in above.
        const double t = comps > 0 ? raw[0] * m_ranges[0].scale + m_ranges[0].min : 0.0;
        m_functions.Eval(&t, color);
    }
}

} // namespace plx::PDF::Shd
