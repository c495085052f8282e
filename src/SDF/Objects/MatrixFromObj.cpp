#include "SDF/Objects/MatrixFromObj.h"

#include "SDF/Objects/Obj.h"

namespace plx::SDF {

Common::Matrix2D MatrixFromObj(const Obj* array) {
    if (!array) return Common::Matrix2D();
    double m[6];
    for (size_t i = 0; i < 6; ++i) m[i] = array->GetAt(i)->GetNumber();
    return Common::Matrix2D(m[0], m[1], m[2], m[3], m[4], m[5]);
}

} // namespace plx::SDF
