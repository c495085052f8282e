/*
 * Keeps whatever object it is given, but looks for kids only in dictionaries.
 */
#include "PDF/StructElement.h"

#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF {

StructElement::StructElement(SDF::Obj* dict) : mp_dict(dict) {
    if (dict && dict->IsDict()) mp_kids = dict->FindObj(SDF::e_K);
}

} // namespace plx::PDF
