/*
 * Recognises a group by following the trailer to the catalog's list of groups and searching that
 * list for the object.
 */
#include "PDF/OptionalContent/OCG.h"

#include "SDF/DocBase.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF {

bool OCG::IsValid(const SDF::Obj* obj) {
    if (!obj || !obj->IsDict()) return false;
    SDF::DocBase* doc = obj->GetDocBase();
    SDF::Obj* trailer = doc ? doc->GetTrailer() : nullptr;
    SDF::Obj* root = trailer ? trailer->FindObj(SDF::e_Root) : nullptr;
    if (!root || !root->IsDict()) return false;
    SDF::Obj* properties = root->FindObj(SDF::e_OCProperties);
    if (!properties || !properties->IsDict()) return false;
    SDF::Obj* ocgs = properties->FindObj(SDF::e_OCGs);
    if (!ocgs || !ocgs->IsArray()) return false;
    // The dictionary's own /Type is not consulted; being listed decides. The scan runs anew on
    // each call, so its cost grows with the number of groups.
    for (size_t i = 0, n = ocgs->Size(); i < n; ++i) {
        const SDF::Obj* entry = ocgs->GetAt(i);
        if (entry && entry->IsIdentical(obj)) return true;
    }
    return false;
}

} // namespace plx::PDF
