#pragma once

#include <cstdint>
#include <vector>

namespace plx::SDF {
class Obj;
}

namespace plx::PDF {

class ColorSpace;

// The colours (0xFFRRGGBB) of the sample values 0 to n of an image in the Indexed space
// `cs`, n being the palette's highest index limited to the largest sample value of `bits`
// bits (16-bit samples count by their high byte). With a /Decode array whose first pair
// is not (0, 255) the sample values are remapped onto indices first; the pair must then
// stay within 0 to 255, else "Invalid image decode array" is raised with the condition text
// `decode_condition`. Raises "NULL ColorSpace" when the space has no base, and the base
// space's errors.
std::vector<uint32_t> IndexedImagePalette(const ColorSpace& cs, int32_t bits,
                                          const SDF::Obj* decode, const char* decode_condition);

} // namespace plx::PDF
