#pragma once

#include "PDF/Shading/ShadingFunctions.h"
#include "PDF/Shading/ShadingImpl.h"

namespace plx::PDF::Shd {

// A function-based shading (ShadingType 1): colour as a function of a point (x, y) of the
// rectangle /Domain, mapped into the pattern space by /Matrix. No geometry is done here.
class FunctionShading final : public ShadingImpl {
public:
    // Builds the base, then the functions of the required /Function, each taking two
    // inputs.
    explicit FunctionShading(SDF::Obj* obj);

    Type GetType() const override { return e_function_shading; }
    // The colour at (x, y), in components of the shading's colour space; the point is
    // passed to the functions as given.
    void GetColor(double x, double y, ColorValue& out) const override;
    using ShadingImpl::GetColor;
    // /Domain [xmin xmax ymin ymax], (0, 1, 0, 1) without it.
    void GetDomain(double& xmin, double& xmax, double& ymin, double& ymax) const override;
    // /Matrix, the identity without it.
    Common::Matrix2D GetMatrix() const override;

private:
    ShadingFunctions m_functions;
};

} // namespace plx::PDF::Shd
