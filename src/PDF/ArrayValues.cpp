/*
 * Copies the numbers of an array object into a new vector or a caller's buffer, which must have
 * room for n values.
 */
#include "PDF/ArrayValues.h"

#include "SDF/Obj.h"

namespace plx::PDF {

std::vector<double> ReadNumbers(const SDF::Obj& array) {
    std::vector<double> values(array.Size());
    if (!array.IsArray()) array.GetAt(0); // raises the object model's error
    ReadNumbers(array, values.data(), values.size());
    return values;
}

void ReadNumbers(const SDF::Obj& array, double* out, size_t n) {
    for (size_t i = 0; i < n; ++i) out[i] = array.GetAt(i)->GetNumber();
}

} // namespace plx::PDF
