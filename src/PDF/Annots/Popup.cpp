/*
 * Finds the annotation a popup belongs to through its Parent entry.
 */
#include "PDF/Annots/Popup.h"

#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Annots {

Annot Popup::GetParent() const {
    PLX_ANNOT_VERIFY_VALID();
    return Annot(mp_dict->FindObj(SDF::e_Parent));
}

} // namespace plx::PDF::Annots
