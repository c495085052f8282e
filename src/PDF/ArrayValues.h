#pragma once

#include <cstddef>
#include <vector>

#include "Common/Matrix2D.h"

namespace plx::SDF {
class Obj;
}

namespace plx::PDF {

// Readers of the number arrays that colour spaces, functions, shadings and patterns keep
// in their dictionaries. Each raises the object model's error for an element that is not
// a number, for a short array, or for an object that is not an array.

// Every element of `array`, in order.
std::vector<double> ReadNumbers(const SDF::Obj& array);
// Elements 0 to n - 1 into `out`.
void ReadNumbers(const SDF::Obj& array, double* out, size_t n);
// The matrix [a b c d h v] of elements 0 to 5; the identity for a null array.
Common::Matrix2D ReadMatrix(const SDF::Obj* array);

} // namespace plx::PDF
