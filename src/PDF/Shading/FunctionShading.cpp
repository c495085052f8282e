/*
 * Evaluates a shading whose colour is a function of two coordinates. The functions are built once,
 * in the constructor, while domain and matrix are read from the dictionary on each call.
 */
#include "PDF/Shading/FunctionShading.h"

#include "SDF/Objects/ArrayValues.h"
#include "SDF/Objects/MatrixFromObj.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Shd {

FunctionShading::FunctionShading(SDF::Obj* obj) : ShadingImpl(obj) {
    m_functions.Build(*obj->Get(SDF::e_Function).Value(), 2, m_base_cs, 1);
}

void FunctionShading::GetColor(double x, double y, ColorValue& out) const {
    const double in[2] = {x, y};
    m_functions.Eval(in, out);
}

void FunctionShading::GetDomain(double& xmin, double& xmax, double& ymin, double& ymax) const {
    // These defaults stand unless /Domain is present; [0 2 -1 1] gives x from 0 to 2 and y from -1
    // to 1.
    double d[4] = {0, 1, 0, 1};
    if (const SDF::Obj* domain = GetSDFObj()->FindObj(SDF::e_Domain)) ReadNumbers(*domain, d, 4);
    xmin = d[0];
    xmax = d[1];
    ymin = d[2];
    ymax = d[3];
}

Common::Matrix2D FunctionShading::GetMatrix() const {
    return SDF::MatrixFromObj(GetSDFObj()->FindObj(SDF::e_Matrix));
}

} // namespace plx::PDF::Shd
