#pragma once

#include <cstdint>

namespace plx::SDF {
class Name;
class Obj;
} // namespace plx::SDF

namespace plx::PDF {
class ColorValue;
} // namespace plx::PDF

// The appearance characteristics (MK) dictionary of a widget or screen annotation: what the
// field appearances and the annotation kinds both read and write.
namespace plx::PDF::annotdetail {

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

} // namespace plx::PDF::annotdetail
