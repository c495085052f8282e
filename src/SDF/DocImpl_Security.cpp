#include <cstring>

#include "Common/Exception.h"
#include "SDF/DocImpl.h"
#include "SDF/Name.h"
#include "SDF/Obj.h"

namespace plx::SDF {

bool DocImpl::GetDocSecHdlrInfo(Obj** encrypt_dict, const char** filter, int* v, int* length) {
    try {
        Obj* trailer = GetTrailer();
        Obj* out_encrypt_dict = trailer ? trailer->FindObj(e_Encrypt) : nullptr;
        if (!out_encrypt_dict) return false;
        PLX_VERIFY_AS(out_encrypt_dict->IsDict(), "out_encrypt_dict->IsDict()",
                      "Encrypt must be a dict.");
        const char* name = out_encrypt_dict->Get(e_Filter).Value()->GetName();
        const Obj* v_obj = out_encrypt_dict->FindObj(e_V);
        const Obj* length_obj = out_encrypt_dict->FindObj(e_Length);
        *encrypt_dict = out_encrypt_dict;
        *filter = name;
        *v = v_obj && v_obj->IsNumber() ? static_cast<int>(v_obj->GetNumber()) : 0;
        *length =
            length_obj && length_obj->IsNumber() ? static_cast<int>(length_obj->GetNumber()) : 40;
        return true;
    } catch (const Common::Exception&) {
        return false;
    }
}

bool DocImpl::InitSecurityHandler(void*, bool) {
    Obj* encrypt_dict = nullptr;
    const char* filter = nullptr;
    int v = 0;
    int length = 0;
    if (!GetDocSecHdlrInfo(&encrypt_dict, &filter, &v, &length)) return true;
    return CreateSecurityHandler(encrypt_dict, filter, nullptr);
}

bool DocImpl::InitStdSecurityHandler() {
    Obj* encrypt_dict = nullptr;
    const char* filter = nullptr;
    int v = 0;
    int length = 0;
    if (!GetDocSecHdlrInfo(&encrypt_dict, &filter, &v, &length)) return true;
    PLX_VERIFY_AS(std::strcmp(filter, "Standard") == 0, "filter == \"Standard\"",
                  "Not a standard security handler. The custom filter needs to be registered.");
    return CreateSecurityHandler(encrypt_dict, filter, nullptr);
}

bool DocImpl::InitStdSecurityHandler(const UString& password) {
    Obj* encrypt_dict = nullptr;
    const char* filter = nullptr;
    int v = 0;
    int length = 0;
    if (!GetDocSecHdlrInfo(&encrypt_dict, &filter, &v, &length)) return true;
    PLX_VERIFY_AS(std::strcmp(filter, "Standard") == 0, "filter == \"Standard\"",
                  "Not a standard security handler. The custom filter needs to be registered.");
    return CreateSecurityHandler(encrypt_dict, filter, &password);
}

bool DocImpl::CreateSecurityHandler(Obj*, const char*, const UString*) {
    // No security handler is available yet: an encrypted document is refused, and its
    // strings and streams stay as stored.
    return false;
}

void DocImpl::DecryptString(uint32_t, uint16_t, std::vector<uint8_t>&) {}

} // namespace plx::SDF
