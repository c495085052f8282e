#pragma once

#include <cstddef>
#include <cstdint>

namespace plx::SDF {
class Name;
class Obj;
} // namespace plx::SDF

namespace plx::PDF {
class ColorSpace;
class ColorValue;
struct QuadPoint;
} // namespace plx::PDF

// Helpers that several annotation classes share: colour arrays and the appearance
// characteristics (MK) dictionary.
namespace plx::PDF::annotdetail {

// The device space of an annotation colour of `count` components: 1 DeviceGray, 3
// DeviceRGB, any other count DeviceCMYK.
ColorSpace DeviceColorSpace(int32_t count);

// Reads the numbers of `array` into `out`, at most `room` of them (an array longer than the
// buffer is read up to the room, never past it), and answers how many were read; 0 when
// `array` is null or not an array. An element that is not a number raises the object
// model's error.
size_t ReadNumbers(const SDF::Obj* array, double* out, size_t room);

// Every number of `array` into `color` in order (the value grows past four components as
// needed; inline slots not read stay as they were); answers the count, 0 for null or a
// non-array.
size_t ReadColor(const SDF::Obj* array, ColorValue& color);

// The MK dictionary of an annotation dictionary; a new empty one is put under MK (replacing
// what was there) when MK is missing or not a dictionary. Raises "operation on invalid
// object" (condition "an_obj && an_obj->IsDict()") for null or a non-dictionary.
SDF::Obj* GetMKDict(SDF::Obj* an_obj);
// A colour of MK's array under `key` (BC, BG): its numbers into the four inline components
// in order, the rest zero; an array longer than four is read up to the four. Zeros when the
// entry is missing or no array. Makes MK as GetMKDict does.
ColorValue GetMKColor(SDF::Obj* an_obj, const SDF::Name& key);
// The number of entries of MK's array under `key`; 0 when missing or no array.
int32_t GetMKColorCompNum(SDF::Obj* an_obj, const SDF::Name& key);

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
