/*
 * Converts between PDF number arrays and matrices by taking the first six elements in order;
 * elements after the sixth play no part.
 */
#include "SDF/Objects/MatrixFromObj.h"

#include "SDF/Objects/ArrayValues.h"

namespace plx::SDF {

Common::Matrix2D MatrixFromObj(const Obj* array) {
    if (!array) return Common::Matrix2D();
    double m[6];
    ReadNumbers(*array, m, 6);
    return Common::Matrix2D(m[0], m[1], m[2], m[3], m[4], m[5]);
}

bool IsMatrixArray(const Obj* entry) {
    return StartsWithNumbers(entry, 6);
}

} // namespace plx::SDF
