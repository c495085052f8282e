#pragma once

#include "PDF/Shading/ShadingFunctions.h"
#include "PDF/Shading/ShadingImpl.h"

namespace plx::PDF::Shd {

// What axial and radial shadings share: colour as a function of one parameter t, the
// parameter range /Domain (0 to 1 without it) and the /Extend flags (false without it).
// They do no geometry: mapping a point to t, extending and clipping are the caller's.
class ParametricShading : public ShadingImpl {
public:
    double GetParamStart() const override;
    double GetParamEnd() const override;
    bool IsExtendStart() const override;
    bool IsExtendEnd() const override;
    // The colour at t, in components of the shading's colour space; t is passed to the
    // functions as given (each clips to its own Domain).
    void GetColor(double t, ColorValue& out) const override;
    using ShadingImpl::GetColor;

protected:
    // Builds the base, then the functions of the required /Function, each taking one
    // input; `shading_type` names the kind in errors.
    ParametricShading(SDF::Obj* obj, int shading_type);

private:
    ShadingFunctions m_functions;
};

} // namespace plx::PDF::Shd
