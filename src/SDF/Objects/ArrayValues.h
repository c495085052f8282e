#pragma once

#include <cstddef>
#include <vector>

namespace plx::SDF {

class Obj;

// Readers of the number arrays that matrices, colour spaces, functions and shadings keep in
// their dictionaries. Each raises the object model's error for an element that is not a number,
// for a short array, or for an object that is not an array.

// Every element of `array`, in order.
std::vector<double> ReadNumbers(const Obj& array);
// Elements 0 to n - 1 into `out`.
void ReadNumbers(const Obj& array, double* out, size_t n);

// For optional entries: the numbers of `array` into `out`, at most `room` of them (a longer
// array is read up to the room, never past it); answers how many were read, 0 when `array`
// is null or not an array. An element that is not a number still raises.
size_t ReadNumbersUpTo(const Obj* array, double* out, size_t room);

// True when `array` is an array whose first `n` elements are numbers: ReadNumbers reads
// them without raising. Raises nothing.
bool StartsWithNumbers(const Obj* array, size_t n);

} // namespace plx::SDF
