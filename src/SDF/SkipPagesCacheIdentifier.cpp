#include "SDF/SkipPagesCacheIdentifier.h"

#include "Common/Exception.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Name.h"

namespace plx::SDF {

void SkipPagesCacheIdentifier::SkipObject(Indirect* obj, std::set<Indirect*>& skip) const {
    try {
        Obj* value = obj->GetObj();
        if (!value->IsDict() && !value->IsStream()) return;
        Obj* type = value->FindObj(e_Type);
        if (type && type->IsName(e_Page)) skip.insert(obj);
    } catch (const Common::Exception&) {
        // A damaged object is simply treated as a dependency.
    }
}

} // namespace plx::SDF
