// Reads arbitrary bytes as a CMap program, then walks codes through it: reading codes from
// the input itself, CIDs and Unicode of the codes read. usecmap names reach the built-in
// resources, so chains through real programs are exercised too.
#include <cstddef>
#include <cstdint>

#include "Common/Exception.h"
#include "Filters/ExtBufInputFilter.h"
#include "PDF/Font/CMapStm.h"
#include "PDF/Resource.h"
#include "fuzz/FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > plx::fuzz::kMaxInputSize) return 0;
    plx::fuzz::InitOnce();
    static const bool resources = [] {
        plx::PDF::Resource::OpenResourceDoc();
        return true;
    }();
    (void)resources;
    try {
        plx::Filters::ExtBufInputFilter input(data, size);
        plx::PDF::Fnt::CMapStm cmap("Fuzz", input);
        char16_t units[4];
        for (size_t at = 0; at < size && at < 4096;) {
            uint32_t code = 0;
            uint32_t cid = 0;
            const int n = cmap.ReadCode(data + at, static_cast<int>(size - at), code, cid);
            uint32_t count = 0;
            cmap.MapToUnicode(code, units, 4, count);
            if (count > 4) __builtin_trap();
            cmap.MapToCID(code);
            at += n > 0 ? static_cast<size_t>(n) : 1;
        }
        cmap.IsHorizontalMode();
    } catch (const plx::Common::Exception&) {
    }
    return 0;
}
