// The standard security handler with a password from the input: the first line of the
// input is the password (its bytes, taken as UTF-8 when they are, else one unit a byte),
// the rest a PDF file. The document is opened, the handler set up with that password
// (revisions 2 to 6, RC4 and AES, crypt filters) and, when it opens, every object is
// loaded and every stream decrypted and decoded.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Common/Exception.h"
#include "Common/UString.h"
#include "Common/Utf8.h"
#include "Filters/ExtBufInputFilter.h"
#include "SDF/DocImpl.h"
#include "SDF/SDFDoc.h"
#include "fuzz/FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > plx::fuzz::kMaxInputSize) return 0;
    plx::fuzz::InitOnce();
    size_t line = 0;
    while (line < size && data[line] != '\n') ++line;
    if (line == size) return 0;
    const std::string password(reinterpret_cast<const char*>(data), line);
    const plx::UString text(password.data(), static_cast<int32_t>(password.size()),
                            plx::Common::IsValidUtf8(password) ? plx::UString::e_utf8
                                                               : plx::UString::e_ascii);
    try {
        plx::SDF::SDFDoc doc(
            std::make_unique<plx::Filters::ExtBufInputFilter>(data + line + 1, size - line - 1),
            true);
        if (doc.GetImpl()->InitStdSecurityHandler(text)) plx::fuzz::LoadAllObjects(doc);
    } catch (const plx::Common::Exception&) {
    }
    return 0;
}
