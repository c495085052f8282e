// Opens arbitrary bytes as a PDF document (repairing it when needed), runs the security
// set-up with the empty password, resolves the trailer and the catalog, loads every object
// the cross-reference table lists and decodes every stream.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Common/Exception.h"
#include "Filters/ExtBufInputFilter.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"
#include "SDF/SDFDoc.h"
#include "fuzz/FuzzCommon.h"

namespace {

void LoadEverything(plx::SDF::SDFDoc& doc) {
    plx::fuzz::TrySecurityHandler(*doc.GetImpl());
    if (plx::SDF::Obj* trailer = doc.GetTrailer()) {
        try {
            if (plx::SDF::Obj* root = trailer->FindObj(plx::SDF::e_Root)) root->IsDict();
        } catch (const plx::Common::Exception&) {
        }
    }
    plx::fuzz::LoadAllObjects(doc);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > plx::fuzz::kMaxInputSize) return 0;
    plx::fuzz::InitOnce();
    try {
        plx::SDF::SDFDoc doc(std::make_unique<plx::Filters::ExtBufInputFilter>(data, size), true);
        LoadEverything(doc);
    } catch (const plx::Common::Exception&) {
    }
    return 0;
}
