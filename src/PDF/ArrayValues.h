#pragma once

#include <cstddef>
#include <vector>

namespace plx::SDF {
class Obj;
}

namespace plx::PDF {

// Readers of the number arrays that colour spaces, functions and shadings keep in their
// dictionaries. Each raises the object model's error for an element that is not a number,
// for a short array, or for an object that is not an array.

// Every element of `array`, in order.
std::vector<double> ReadNumbers(const SDF::Obj& array);
// Elements 0 to n - 1 into `out`.
void ReadNumbers(const SDF::Obj& array, double* out, size_t n);

} // namespace plx::PDF
