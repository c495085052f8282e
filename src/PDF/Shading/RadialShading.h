#pragma once

#include "PDF/Shading/ParametricShading.h"

namespace plx::PDF::Shd {

// A radial shading (ShadingType 3): colour between the two circles given by /Coords.
class RadialShading final : public ParametricShading {
public:
    explicit RadialShading(SDF::Obj* obj) : ParametricShading(obj, 3) {}

    Type GetType() const override { return e_radial_shading; }
    // The circles: elements 0 to 5 of the required /Coords as read (radii unchecked).
    void GetCoords(double& x0, double& y0, double& r0, double& x1, double& y1,
                   double& r1) const override;
    using ShadingImpl::GetCoords;
};

} // namespace plx::PDF::Shd
