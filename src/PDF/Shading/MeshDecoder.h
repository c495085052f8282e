#pragma once

#include <cstdint>
#include <vector>

#include "PDF/ColorSpace.h"
#include "PDF/Shading/ShadingFunctions.h"

namespace plx::SDF {
class Obj;
}

namespace plx::PDF {
class ColorValue;
}

namespace plx::Filters {
class BitStreamReader;
}

namespace plx::PDF::Shd {

// What the mesh shadings (ShadingType 4 to 7) read from their dictionaries to decode their
// streams: the bit widths, /Decode with the coordinate scales and up to kMaxRanges colour
// ranges, the colour space (an Indexed space decodes indices through its palette) and the
// optional /Function. Built when the stream is parsed; lives as long as the parse.
class MeshDecoder {
public:
    static constexpr uint32_t kMaxRanges = 32;

    // Reads the entries of the shading of ShadingType `shading_type` over `cs` in the
    // order the kinds read them. Raises the missing-key errors, "VerticesPerRow must be
    // greater than 2", "Bad Decode array" ("Bad Decode Array" for type 6), "Indexed color
    // space is not allowed if evaluation function is present", "Bad Function entry in
    // Type N shading" (N is 4 for both triangle meshes) and "BitsPerSample per sample is
    // not valid." for a width outside 1 to 32; "NULL ColorSpace" for an empty `cs`.
    MeshDecoder(const SDF::Obj& shading, int shading_type, const ColorSpace& cs);

    uint32_t BitsPerCoordinate() const { return m_bits_per_coordinate; }
    uint32_t BitsPerFlag() const { return m_bits_per_flag; }
    // VerticesPerRow of a lattice mesh; 2 for the others.
    int32_t VerticesPerRow() const { return m_vertices_per_row; }
    // How many components a decoded colour has (the base space's for Indexed).
    uint32_t ComponentCount() const { return m_components; }

    // A coordinate from its raw value.
    double DecodeX(uint32_t raw) const { return raw * m_xscale + m_decode[0]; }
    double DecodeY(uint32_t raw) const { return raw * m_yscale + m_decode[2]; }
    // Reads the raw colour values of one vertex or corner.
    void ReadColor(Filters::BitStreamReader& reader, uint32_t* raw) const;
    // The final colour of raw values: decoded, then looked up in the palette or passed
    // through the functions. `color` is sized to ComponentCount(); values beyond it are
    // dropped and components without a value are 0. For an index above the palette's
    // highest, `color` keeps what it held. Raises "Invalid parameter in type N shading"
    // when a palette or functions get other than one value.
    void DecodeColor(const uint32_t* raw, ColorValue& color) const;

private:
    struct Range {
        double min;
        double scale;
    };

    int m_shading_type;
    ColorSpace m_cs;
    bool m_indexed = false;
    uint32_t m_bits_per_coordinate = 0;
    uint32_t m_bits_per_component = 0;
    uint32_t m_bits_per_flag = 0;
    int32_t m_vertices_per_row = 2;
    std::vector<double> m_decode;
    double m_xscale = 0;
    double m_yscale = 0;
    std::vector<Range> m_ranges;
    uint32_t m_components = 0;
    ShadingFunctions m_functions;
};

} // namespace plx::PDF::Shd
