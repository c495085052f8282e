#pragma once

#include <cstddef>
#include <cstdint>

namespace plx::SDF {
class Obj;
} // namespace plx::SDF

namespace plx::PDF {
class ColorSpace;
class ColorValue;
struct QuadPoint;
} // namespace plx::PDF

// Helpers that several annotation classes share: colour arrays and quadrilaterals. The
// appearance characteristics (MK) helpers are in PDF/Forms/AppearanceCharacteristics.h.
namespace plx::PDF::annotdetail {

// The device space of an annotation colour of `count` components: 1 DeviceGray, 3
// DeviceRGB, any other count DeviceCMYK.
ColorSpace DeviceColorSpace(int32_t count);

// Every number of `array` into `color` in order (the value grows past four components as
// needed; inline slots not read stay as they were); answers the count, 0 for null or a
// non-array.
size_t ReadColor(const SDF::Obj* array, ColorValue& color);

// QuadPoints of an annotation dictionary, eight numbers a quadrilateral.
// The number of whole quadrilaterals; 1 when QuadPoints is missing or not an array (the
// rectangle then stands for the one quadrilateral).
int32_t GetQuadCount(const SDF::Obj* dict);
// The eight numbers of quadrilateral `index` into `out`; false (nothing read) when
// QuadPoints is missing, not an array or shorter than 8. Raises "index out of bounds."
// (condition "false") for an index whose quadrilateral the array does not hold.
bool ReadQuad(const SDF::Obj* dict, int32_t index, double* out);
// Writes quadrilateral `index` as given, putting a new QuadPoints array when it is missing
// or not an array and padding it with zeros up to the quadrilateral.
void WriteQuad(SDF::Obj* dict, int32_t index, const QuadPoint& quad);

} // namespace plx::PDF::annotdetail
