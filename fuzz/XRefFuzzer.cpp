// The cross-reference reader and the repair scan alone: arbitrary bytes are opened as a
// document (tables, streams, updates and hybrid files, falling back to the repair), and
// the trailer and the size of the table are asked for; no object is loaded beyond what
// opening reads. An input whose first byte is odd has every "startxref" keyword broken
// first, so that the repair scan runs on its own.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "Common/Exception.h"
#include "Filters/ExtBufInputFilter.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/Obj.h"
#include "SDF/SDFDoc.h"
#include "fuzz/FuzzCommon.h"

namespace {

// The input with every "startxref" turned into "startxxxx": no cross-reference data is
// found, and opening goes straight to the repair.
std::vector<uint8_t> WithoutStartXRef(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    static constexpr char kKeyword[] = "startxref";
    constexpr size_t kLength = sizeof kKeyword - 1;
    for (size_t i = 0; i + kLength <= bytes.size(); ++i)
        if (std::memcmp(bytes.data() + i, kKeyword, kLength) == 0)
            std::memcpy(bytes.data() + i + 6, "xxx", 3);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > plx::fuzz::kMaxInputSize) return 0;
    plx::fuzz::InitOnce();
    const bool repair_only = data[0] & 1;
    const std::vector<uint8_t> bytes =
        repair_only ? WithoutStartXRef(data + 1, size - 1) : std::vector<uint8_t>(data + 1, data + size);
    try {
        plx::SDF::SDFDoc doc(
            std::make_unique<plx::Filters::ExtBufInputFilter>(bytes.data(), bytes.size()), true);
        plx::SDF::DocImpl& impl = *doc.GetImpl();
        (void)impl.GetXRef().Size();
        (void)impl.IsRepaired();
        if (plx::SDF::Obj* trailer = doc.GetTrailer()) (void)trailer->IsDict();
    } catch (const plx::Common::Exception&) {
    }
    return 0;
}
