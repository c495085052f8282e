/*
 * Runs before a container stores a value, so a raise here comes before anything is changed.
 */
#include "SDF/Objects/Container.h"

#include "Common/Exception.h"
#include "SDF/Objects/AssocIndirectVst.h"

namespace plx::SDF {

void Container::TakeIn(Obj* value, const char* null_message, const char* different_doc_message) {
    PLX_VERIFY_AS(value, "obj", "%s", null_message);
    if (value->IsIndirect()) {
        SDFDoc* this_doc = GetDoc();
        // A container that has no document yet accepts a reference from any document.
        PLX_VERIFY_AS(!this_doc || this_doc == value->GetDoc(), "this_doc == obj->GetDoc()", "%s",
                      different_doc_message);
    } else if (mp_owner) {
        AssocIndirectVst::Associate(*value, mp_owner);
    }
}

} // namespace plx::SDF
