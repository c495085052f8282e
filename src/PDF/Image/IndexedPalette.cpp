/*
 * Computes a palette in one pass over the sample values. The highest index, the component ranges
 * of the base space and the decode pair are settled first; then each sample value picks a table
 * entry, whose bytes are scaled into the base space's ranges and converted to RGB.
 */
#include "PDF/Image/IndexedPalette.h"

#include <algorithm>

#include "Common/Exception.h"
#include "PDF/Color/ColorByte.h"
#include "PDF/ColorSpace.h"
#include "PDF/ColorValue.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF {

std::vector<uint32_t> IndexedImagePalette(const ColorSpace& cs, int32_t bits,
                                          const SDF::Obj* decode, const char* decode_condition) {
    const uint32_t max = bits >= 8 ? 255 : (1u << bits) - 1;
    const int32_t last = std::clamp<int32_t>(cs.GetHighVal(), 0, static_cast<int32_t>(max));
    const uint8_t* lookup = cs.GetLookupTable();
    const ColorSpace base = cs.GetBaseColorSpace();
    const uint32_t base_comps = static_cast<uint32_t>(base.GetComponentNum()); // raises when empty
    std::vector<double> base_low, base_range;
    base.InitComponentRanges(base_low, base_range);
    // Components for which the base reports no range get 0 to 1, so the loop below can index both
    // vectors up to base_comps.
    base_low.resize(base_comps, 0.0);
    base_range.resize(base_comps, 1.0);

    double low = 0, range = max;
    bool remap = false;
    if (decode && decode->IsArray() && decode->Size() >= 2) {
        low = decode->GetAt(0)->GetNumber();
        range = decode->GetAt(1)->GetNumber() - low;
        // The comparison is with 255 at every depth, so a 4-bit image with Decode [0 15] is
        // remapped too, though i * 15 / 15 + 0.5 truncates back to i.
        remap = !(low == 0 && range == 255);
    }
    if (remap)
        PLX_VERIFY_AS(low >= 0 && low < 256 && low + range >= 0 && low + range < 256,
                      decode_condition, "Invalid image decode array");

    std::vector<uint32_t> palette(static_cast<size_t>(last) + 1);
    ColorValue color, rgb;
    color.Resize(base_comps);
    for (int32_t i = 0; i <= last; ++i) {
        int32_t index = i;
        // Adding 0.5 rounds: at 8 bits with Decode [255 0], range is -255 and sample 10 gives -10
        // + 255 + 0.5, index 245.
        if (remap) index = static_cast<int32_t>(i * range / max + low + 0.5);
        index = std::clamp(index, 0, last);
        for (uint32_t k = 0; k < base_comps; ++k)
            color[k] = lookup[size_t(index) * base_comps + k] / 255.0 * base_range[k] + base_low[k];
        base.Convert2RGB(color, rgb);
        using Color::ComponentToByte;
        palette[i] = 0xFF000000u | uint32_t(ComponentToByte(rgb[0])) << 16 |
                     uint32_t(ComponentToByte(rgb[1])) << 8 | ComponentToByte(rgb[2]);
    }
    return palette;
}

} // namespace plx::PDF
