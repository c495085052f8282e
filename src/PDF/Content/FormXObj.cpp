/*
 * Answers questions about a form's dictionary by looking the entries up on each call, so nothing
 * is cached and a changed dictionary shows at once. The group colour queries share GroupCS, and
 * GetMatrix goes through ReadMatrix.
 */
#include "PDF/Content/FormXObj.h"

#include <cstring>

#include "PDF/ColorSpace.h"
#include "PDF/Rect.h"
#include "SDF/Objects/MatrixFromObj.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF {

bool FormXObj::GetBBox(Rect& box) const {
    SDF::Obj* bbox = mp_form ? mp_form->FindObj(SDF::e_BBox) : nullptr;
    box.Attach(bbox);
    return bbox && bbox->IsArray() && bbox->Size() == 4;
}

bool FormXObj::IsTransparencyGroup(bool& isolated, bool& knockout) const {
    SDF::Obj* group = mp_form ? mp_form->FindObj(SDF::e_Group) : nullptr;
    if (!group) return false;
    SDF::Obj* s = group->FindObj(SDF::e_S);
    if (!s || !s->IsName(SDF::e_Transparency)) return false;
    if (SDF::Obj* i = group->FindObj(SDF::e_I); i && i->IsBool()) isolated = i->GetBool();
    if (SDF::Obj* k = group->FindObj(SDF::e_K); k && k->IsBool()) knockout = k->GetBool();
    return true;
}

// /S is not looked at, so a group that IsTransparencyGroup rejects can still supply a colour
// space.
SDF::Obj* FormXObj::GroupCS() const {
    SDF::Obj* group = mp_form ? mp_form->FindObj(SDF::e_Group) : nullptr;
    if (!group || !group->IsDict()) return nullptr;
    return group->FindObj(SDF::e_CS);
}

ColorSpace FormXObj::GetGroupColorSpace() const {
    SDF::Obj* cs = GroupCS();
    return cs ? ColorSpace(cs) : ColorSpace::CreateDeviceCMYK();
}

int32_t FormXObj::GetGroupColorSpaceKind(int32_t default_kind) const {
    SDF::Obj* cs = GroupCS();
    if (!cs) return default_kind;
    switch (ColorSpace(cs).GetType()) {
    case ColorSpace::e_device_rgb:
        return 4;
    case ColorSpace::e_device_cmyk:
        return 5;
    // Other spaces, such as DeviceGray or an ICC-based one, fall back just as a missing /CS does.
    default:
        return default_kind;
    }
}

Common::Matrix2D FormXObj::GetMatrix() const {
    Common::Matrix2D matrix;
    // The result can be dropped, as ReadMatrix leaves the identity in matrix when it returns
    // false.
    ReadMatrix(mp_form, matrix);
    return matrix;
}

bool FormXObj::ReadMatrix(const SDF::Obj* form, Common::Matrix2D& matrix) {
    // Set first so that both early returns leave the identity, whatever the caller passed in.
    matrix = Common::Matrix2D();
    const SDF::Obj* entry = form ? form->FindObj(SDF::e_Matrix) : nullptr;
    if (!entry) return true;
    if (!SDF::IsMatrixArray(entry)) return false;
    matrix = SDF::MatrixFromObj(entry);
    return true;
}

} // namespace plx::PDF
