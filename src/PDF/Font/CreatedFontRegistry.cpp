#include "PDF/Font/CreatedFontRegistry.h"

#include "SDF/DocImpl.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"
#include "SDF/SDFDoc.h"

namespace plx::PDF::Fnt {

namespace {

// The dictionary under `key` in `dict`, made empty when missing or of another kind.
SDF::Obj* DictUnder(SDF::Obj& dict, const char* key) {
    SDF::Obj* value = dict.FindObj(SDF::Name(key));
    if (value && value->IsDict()) return value;
    return dict.PutDict(key);
}

SDF::Obj* FontTable(SDF::SDFDoc& doc) {
    SDF::Obj* root = doc.GetImpl()->GetRoot();
    return DictUnder(*DictUnder(*root, kPrivateDataKey), "Font");
}

} // namespace

SDF::Obj* FindCreatedFont(SDF::SDFDoc& doc, const char* key) {
    return FontTable(doc)->FindObj(SDF::Name(key));
}

void RegisterCreatedFont(SDF::SDFDoc& doc, const char* key, SDF::Obj* font) {
    FontTable(doc)->Put(SDF::Name(key), font);
}

} // namespace plx::PDF::Fnt
