// Opens arbitrary bytes as a PDF document (repairing it when needed), runs the security
// set-up with the empty password, resolves the trailer and the catalog, loads every object
// the cross-reference table lists and decodes every stream.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Common/Exception.h"
#include "Filters/ExtBufInputFilter.h"
#include "Filters/FilterReader.h"
#include "SDF/DocImpl.h"
#include "SDF/Indirect.h"
#include "SDF/Name.h"
#include "SDF/Obj.h"
#include "SDF/SDFDoc.h"
#include "fuzz/FuzzCommon.h"

namespace {

// Bounds the work on one input: a small file may list millions of objects, and many of
// them may share one stream that decodes right up to the library's limit.
constexpr uint32_t kMaxObjects = 20000;
constexpr size_t kMaxDecodedTotal = size_t(32) << 20;

void LoadEverything(plx::SDF::SDFDoc& doc) {
    plx::SDF::DocImpl& impl = *doc.GetImpl();
    try {
        impl.InitSecurityHandler();
    } catch (const plx::Common::Exception&) {
    }
    if (plx::SDF::Obj* trailer = doc.GetTrailer()) {
        try {
            if (plx::SDF::Obj* root = trailer->FindObj(plx::SDF::e_Root)) root->IsDict();
        } catch (const plx::Common::Exception&) {
        }
    }
    const uint32_t count =
        static_cast<uint32_t>(std::min<size_t>(impl.GetXRef().Size(), kMaxObjects));
    std::vector<uint8_t> out;
    size_t decoded_total = 0;
    for (uint32_t num = 0; num < count && decoded_total < kMaxDecodedTotal; ++num) {
        try {
            plx::SDF::Indirect* entry = doc.GetObj(num);
            if (!entry || entry->IsFree()) continue;
            plx::SDF::Obj* value = entry->GetObj();
            if (!value || !value->IsStream()) continue;
            std::unique_ptr<plx::Filters::Filter> decoded = value->GetDecodedStream(false);
            plx::Filters::FilterReader reader(decoded.get());
            out.clear();
            decoded_total += reader.ReadAll(out);
        } catch (const plx::Common::Exception&) {
        }
    }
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
