/*
 * Supplies the behaviour that does not depend on a shading's kind, and picks the class that
 * supplies the rest. Create reads the type number from the dictionary and constructs the matching
 * class, whose base constructor here builds the colour space. The box, background and anti-alias
 * queries then go back to the dictionary on each call. The remaining operations only raise an
 * error, and a kind overrides those that have a meaning for it.
 */
#include "PDF/Shading/ShadingImpl.h"

#include "Common/Exception.h"
#include "SDF/Objects/ArrayValues.h"
#include "PDF/Shading/AxialShading.h"
#include "PDF/Shading/CoonsShading.h"
#include "PDF/Shading/FunctionShading.h"
#include "PDF/Shading/GouraudShading.h"
#include "PDF/Shading/RadialShading.h"
#include "PDF/Shading/TensorShading.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/NumberCast.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Shd {

// The pointer is kept without ownership, so the object must outlive the shading: the queries below
// read it long after construction.
ShadingImpl::ShadingImpl(SDF::Obj* obj) : mp_obj(obj) {
    m_base_cs = ColorSpace(obj->Get(SDF::e_ColorSpace).Value());
}

ShadingImpl::~ShadingImpl() = default;

bool ShadingImpl::HasBBox() const {
    return mp_obj->FindObj(SDF::e_BBox) != nullptr;
}

// A missing box and a box of four zeros look the same in the result; HasBBox tells them apart.
Rect ShadingImpl::GetBBox() const {
    Rect box;
    box.Attach(mp_obj->FindObj(SDF::e_BBox));
    return box;
}

bool ShadingImpl::HasBackground() const {
    return mp_obj->FindObj(SDF::e_Background) != nullptr;
}

ColorValue ShadingImpl::GetBackground() const {
    ColorValue color;
    const SDF::Obj* background = mp_obj->FindObj(SDF::e_Background);
    if (!background) return color;
    const size_t num_components = background->Size();
    // The check comes before the copy, so the colour always has as many components as m_base_cs
    // expects. Four numbers in /Background with a three-component colour space raise here.
    PLX_VERIFY_AS(num_components == static_cast<size_t>(m_base_cs.GetComponentNum()),
                  "num_components == m_base_cs.GetComponentNum()",
                  "Invalid background color in shading dictionary");
    color.Resize(static_cast<uint32_t>(num_components));
    ReadNumbers(*background, color.Data(), num_components);
    return color;
}

bool ShadingImpl::GetAntialias() const {
    const SDF::Obj* antialias = mp_obj->FindObj(SDF::e_AntiAlias);
    return antialias && antialias->GetBool();
}

// This default and those below raise instead of returning a neutral value, so a caller that did
// not check GetType fails at once rather than painting with invented numbers.
double ShadingImpl::GetParamStart() const {
    PLX_RAISE("GetParamStart() can't be applied to this shading type");
}

double ShadingImpl::GetParamEnd() const {
    PLX_RAISE("GetParamEnd() can't be applied to this shading type");
}

bool ShadingImpl::IsExtendStart() const {
    PLX_RAISE("IsExtendStart() can't be applied to this shading type");
}

bool ShadingImpl::IsExtendEnd() const {
    PLX_RAISE("IsExtendEnd() can't be applied to this shading type");
}

// The two GetColor overloads are separate virtuals. A kind that overrides just one still raises
// when called through ShadingImpl with the other's arguments.
void ShadingImpl::GetColor(double, double, ColorValue&) const {
    PLX_RAISE("GetColor() can't be applied to this shading type");
}

void ShadingImpl::GetColor(double, ColorValue&) const {
    PLX_RAISE("GetColor() can't be applied to this shading type");
}

void ShadingImpl::GetCoords(double&, double&, double&, double&, double&, double&) const {
    PLX_RAISE("GetCoords() can't be applied to this shading type");
}

void ShadingImpl::GetCoords(double&, double&, double&, double&) const {
    PLX_RAISE("GetCoords() can't be applied to this shading type");
}

void ShadingImpl::GetDomain(double&, double&, double&, double&) const {
    PLX_RAISE("GetDomain() can't be applied to this shading type");
}

Common::Matrix2D ShadingImpl::GetMatrix() const {
    PLX_RAISE("GetMatrix() can't be applied to this shading type");
}

GouraudMesh ShadingImpl::GetGouraudMesh() const {
    PLX_RAISE("GetGouraudMesh() can't be applied to this shading type");
}

void ShadingImpl::GetGouraudMeshes(std::vector<GouraudMesh>&, const Common::Matrix2D&, const Rect&,
                                   double, bool) {
    PLX_RAISE("GetGouraudMeshes() can't be applied to this shading type");
}

std::unique_ptr<ShadingImpl> ShadingImpl::Create(SDF::Obj* obj) {
    const int32_t type = SDF::ToInt32(obj->Get(SDF::e_ShadingType).Value()->GetNumber());
    switch (type) {
    case 1:
        return std::make_unique<FunctionShading>(obj);
    case 2:
        return std::make_unique<AxialShading>(obj);
    case 3:
        return std::make_unique<RadialShading>(obj);
    case 4:
        // Types 4 and 5 share one class; the flag is true for the lattice form.
        return std::make_unique<GouraudShading>(obj, false);
    case 5:
        return std::make_unique<GouraudShading>(obj, true);
    case 6:
        return std::make_unique<CoonsShading>(obj);
    case 7:
        return std::make_unique<TensorShading>(obj);
    default:
        PLX_RAISE("Unknown shading type.");
    }
}

} // namespace plx::PDF::Shd
