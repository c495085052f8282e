/*
 * Words the note for a content that was cut short and finds the object number it names.
 */
#include "PDF/Content/ContentNote.h"

#include "SDF/Objects/Obj.h"

namespace plx::PDF {

ContentNote ContentNote::Cut(const SDF::Obj* content, const std::string& reason) {
    // Called even for null content, which gives 0; the text then leaves the number out.
    const uint32_t number = ObjectNumber(content);
    const std::string what = content ? "The content of object " + std::to_string(number)
                                     : std::string("The page's content");
    return {e_content_cut, what + " was cut short (" + reason + "); what follows is not read"};
}

uint32_t ContentNote::ObjectNumber(const SDF::Obj* obj) {
    return obj && (obj->IsIndirect() || obj->GetOwner()) ? obj->GetObjNum() : 0;
}

} // namespace plx::PDF
