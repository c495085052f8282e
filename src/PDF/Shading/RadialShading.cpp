/*
 * Copies the six /Coords numbers into two circles, each a centre followed by a radius; the colour
 * side comes from the parametric base class.
 */
#include "PDF/Shading/RadialShading.h"

#include "SDF/Objects/ArrayValues.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Shd {

void RadialShading::GetCoords(double& x0, double& y0, double& r0, double& x1, double& y1,
                              double& r1) const {
    double c[6];
    ReadNumbers(*GetSDFObj()->Get(SDF::e_Coords).Value(), c, 6);
    x0 = c[0];
    y0 = c[1];
    r0 = c[2];
    x1 = c[3];
    y1 = c[4];
    r1 = c[5];
}

} // namespace plx::PDF::Shd
