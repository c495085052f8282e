#include "PDF/Annots/Popup.h"

#include "SDF/Name.h"
#include "SDF/Obj.h"

namespace plx::PDF::Annots {

Annot Popup::GetParent() const {
    PLX_ANNOT_VERIFY_VALID();
    return Annot(mp_dict->FindObj(SDF::e_Parent));
}

} // namespace plx::PDF::Annots
