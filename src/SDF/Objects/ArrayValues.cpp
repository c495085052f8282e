/*
 * Copies PDF number arrays into plain doubles, with the strict readers leaving errors to GetAt and
 * GetNumber and the tolerant ones checking the array first.
 */
#include "SDF/Objects/ArrayValues.h"

#include <algorithm>

#include "SDF/Objects/Obj.h"

namespace plx::SDF {

std::vector<double> ReadNumbers(const Obj& array) {
    std::vector<double> values(array.Size());
    // A non-array of size 0 would otherwise skip the loop and come back as an empty result.
    if (!array.IsArray()) array.GetAt(0); // raises the object model's error
    ReadNumbers(array, values.data(), values.size());
    return values;
}

void ReadNumbers(const Obj& array, double* out, size_t n) {
    for (size_t i = 0; i < n; ++i) out[i] = array.GetAt(i)->GetNumber();
}

bool StartsWithNumbers(const Obj* array, size_t n) {
    if (!array || !array->IsArray() || array->Size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (!array->GetAt(i)->IsNumber()) return false;
    return true;
}

size_t ReadNumbersUpTo(const Obj* array, double* out, size_t room) {
    if (!array || !array->IsArray()) return 0;
    // Six elements with room for four give four.
    const size_t n = std::min(array->Size(), room);
    ReadNumbers(*array, out, n);
    return n;
}

} // namespace plx::SDF
