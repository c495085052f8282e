/*
 * Reads the parameter range and extend flags from the dictionary on each call, while the colour
 * functions are built once in the constructor and evaluated by GetColor.
 */
#include "PDF/Shading/ParametricShading.h"

#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Shd {

ParametricShading::ParametricShading(SDF::Obj* obj, int shading_type) : ShadingImpl(obj) {
    // Build checks the functions' output count against m_base_cs, so the base class has to be
    // constructed first.
    m_functions.Build(*obj->Get(SDF::e_Function).Value(), 1, m_base_cs, shading_type);
}

double ParametricShading::GetParamStart() const {
    const SDF::Obj* domain = GetSDFObj()->FindObj(SDF::e_Domain);
    return domain ? domain->GetAt(0)->GetNumber() : 0.0;
}

double ParametricShading::GetParamEnd() const {
    const SDF::Obj* domain = GetSDFObj()->FindObj(SDF::e_Domain);
    return domain ? domain->GetAt(1)->GetNumber() : 1.0;
}

bool ParametricShading::IsExtendStart() const {
    const SDF::Obj* extend = GetSDFObj()->FindObj(SDF::e_Extend);
    return extend && extend->GetAt(0)->GetBool();
}

bool ParametricShading::IsExtendEnd() const {
    const SDF::Obj* extend = GetSDFObj()->FindObj(SDF::e_Extend);
    return extend && extend->GetAt(1)->GetBool();
}

void ParametricShading::GetColor(double t, ColorValue& out) const {
    // Eval expects an array of inputs; the address of t will do because the functions were built
    // for exactly one.
    m_functions.Eval(&t, out);
}

} // namespace plx::PDF::Shd
