#include "PDF/StructElement.h"

#include "SDF/Name.h"
#include "SDF/Obj.h"

namespace plx::PDF {

StructElement::StructElement(SDF::Obj* dict) : mp_dict(dict) {
    if (dict && dict->IsDict()) mp_kids = dict->FindObj(SDF::e_K);
}

} // namespace plx::PDF
