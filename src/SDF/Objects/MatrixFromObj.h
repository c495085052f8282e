#pragma once

#include "Common/Matrix2D.h"

namespace plx::SDF {

class Obj;

// The matrix a PDF array [a b c d h v] holds (/Matrix of a form, pattern or shading,
// /FontMatrix): elements 0 to 5 read as numbers. Null gives the identity. An array of fewer
// than six elements raises "Array::GetAt - Index is out of range", an element that is no
// number (or an object that is no array) raises the object model's type error.
Common::Matrix2D MatrixFromObj(const Obj* array);

// True when `entry` is an array whose first six elements are numbers, which MatrixFromObj
// reads without raising.
bool IsMatrixArray(const Obj* entry);

} // namespace plx::SDF
