/*
 * Reads the axis end points from /Coords on each call, keeping no copy: [0 0 100 50] gives (0, 0)
 * and (100, 50).
 */
#include "PDF/Shading/AxialShading.h"

#include "SDF/Objects/ArrayValues.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Shd {

void AxialShading::GetCoords(double& x0, double& y0, double& x1, double& y1) const {
    double c[4];
    ReadNumbers(*GetSDFObj()->Get(SDF::e_Coords).Value(), c, 4);
    x0 = c[0];
    y0 = c[1];
    x1 = c[2];
    y1 = c[3];
}

} // namespace plx::PDF::Shd
