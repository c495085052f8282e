#pragma once

#include "PDF/Shading/ParametricShading.h"

namespace plx::PDF::Shd {

// An axial shading (ShadingType 2): colour along the axis given by /Coords.
class AxialShading final : public ParametricShading {
public:
    explicit AxialShading(SDF::Obj* obj) : ParametricShading(obj, 2) {}

    Type GetType() const override { return e_axial_shading; }
    // The axis: elements 0 to 3 of the required /Coords.
    void GetCoords(double& x0, double& y0, double& x1, double& y1) const override;
    using ShadingImpl::GetCoords;
};

} // namespace plx::PDF::Shd
