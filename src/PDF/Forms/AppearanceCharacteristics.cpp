/*
 * Finds or creates an annotation's MK dictionary and reads colour entries from it. Both readers go
 * through GetMKDict, so even a read can add an empty MK to the annotation and change the document.
 */
#include "PDF/Forms/AppearanceCharacteristics.h"

#include <algorithm>
#include <cstdint>

#include "Common/Exception.h"
#include "SDF/Objects/ArrayValues.h"
#include "PDF/ColorValue.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::annotdetail {

SDF::Obj* GetMKDict(SDF::Obj* an_obj) {
    PLX_VERIFY_AS(an_obj && an_obj->IsDict(), "an_obj && an_obj->IsDict()",
                  "operation on invalid object");
    SDF::Obj* mk = an_obj->FindObj(SDF::e_MK);
    if (mk && mk->IsDict()) return mk;
    mk = an_obj->PutDict(SDF::e_MK);
    PLX_VERIFY_AS(mk && mk->IsDict(), "mk && mk->IsDict()",
                  "could not create a field inside annotation dictionary");
    return mk;
}

ColorValue GetMKColor(SDF::Obj* an_obj, const SDF::Name& key) {
    ColorValue color;
    ReadNumbersUpTo(GetMKDict(an_obj)->FindObj(key), color.Data(), color.Size());
    return color;
}

// Counts the entries as they stand: an array of five gives 5, although GetMKColor takes only four
// numbers from it.
int32_t GetMKColorCompNum(SDF::Obj* an_obj, const SDF::Name& key) {
    const SDF::Obj* array = GetMKDict(an_obj)->FindObj(key);
    if (!array || !array->IsArray()) return 0;
    // The clamp keeps a huge size from turning negative in the cast.
    return static_cast<int32_t>(std::min<size_t>(array->Size(), INT32_MAX));
}

} // namespace plx::PDF::annotdetail
