/*
 * Gives a checked view of a soft-mask dictionary through borrowed pointers. The constructor
 * collects the needed objects in locals and stores all four members together or none, so a getter
 * has to test just the one it reads. Lookups on an invalid view therefore fall back to null, an
 * empty colour space or false instead of failing.
 */
#include "PDF/Content/SoftMask.h"

#include <cstring>

#include "SDF/Objects/ArrayValues.h"
#include "PDF/ColorSpace.h"
#include "PDF/ColorValue.h"
#include "PDF/Rect.h"
#include "SDF/Objects/MatrixFromObj.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF {

SoftMask::SoftMask(SDF::Obj* smask_dict) {
    if (!smask_dict || !smask_dict->IsDict()) return;
    SDF::Obj* subtype = smask_dict->FindObj(SDF::e_S);
    SDF::Obj* group = smask_dict->FindObj(SDF::e_G);
    SDF::Obj* attrs = group && group->IsStream() ? group->FindObj(SDF::e_Group) : nullptr;
    if (!subtype || !subtype->IsName() || !attrs || !attrs->IsDict()) return;
    mp_dict = smask_dict;
    mp_group = group;
    mp_attrs = attrs;
    mp_subtype = subtype;
}

ColorSpace SoftMask::GetColorSpace() const {
    return ColorSpace(mp_attrs ? mp_attrs->FindObj(SDF::e_CS) : nullptr);
}

bool SoftMask::GetBBox(Rect& box) const {
    SDF::Obj* bbox = mp_group ? mp_group->FindObj(SDF::e_BBox) : nullptr;
    if (!bbox) return false;
    box.Attach(bbox);
    return true;
}

Common::Matrix2D SoftMask::GetMatrix() const {
    return SDF::MatrixFromObj(mp_group ? mp_group->FindObj(SDF::e_Matrix) : nullptr);
}

SDF::Obj* SoftMask::GetTransferFunct() const {
    return mp_dict ? mp_dict->FindObj(SDF::e_TR) : nullptr;
}

bool SoftMask::IsAlpha() const {
    return mp_subtype && std::strcmp(mp_subtype->GetName(), "Alpha") == 0;
}

bool SoftMask::GetBackdropColor(ColorValue& color) const {
    SDF::Obj* bc = mp_dict ? mp_dict->FindObj(SDF::e_BC) : nullptr;
    if (!bc || !bc->IsArray()) return false;
    const ColorSpace cs = GetColorSpace();
    // The colour space is asked before `color` is resized, so the error for a group without one
    // leaves `color` as it was.
    const int32_t n = cs.GetComponentNum();
    color.Resize(static_cast<uint32_t>(n));
    // A partial /BC is not used: for a three-component space, [0.5] gives 0 0 0 and not 0.5 0 0.
    const bool match = bc->Size() == static_cast<size_t>(n);
    for (uint32_t i = 0; i < color.Size(); ++i) color[i] = 0;
    if (match)
        ReadNumbers(*bc, color.Data(), static_cast<size_t>(n));
    return true;
}

} // namespace plx::PDF
