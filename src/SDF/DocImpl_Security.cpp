#include "SDF/DocImpl.h"

#include <memory>

#include "Common/Exception.h"
#include "Filters/Filter.h"
#include "SDF/Security/DefaultSecurityHandler.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/NameTable.h"
#include "SDF/Objects/NumberCast.h"
#include "SDF/Objects/Obj.h"
#include "SDF/Security/SecurityManager.h"
#include "SDF/Security/StdSecurityHandler.h"

namespace plx::SDF {
namespace {

// Whether the trailer names /Encrypt at all, whatever its value.
bool HasEncryptKey(const Obj* trailer) {
    for (auto it = trailer->DictBegin(); !it.IsEnd(); ++it)
        if (it.Key()->IsName(e_Encrypt)) return true;
    return false;
}

// /V 1, 4 and 5 fix the key length (40, 128 and 256 bits); a /Length beside them that says
// otherwise is a writer's slip, which other readers pass over, so it must not refuse the file.
// Only /V 2 and 3 take the length from /Length.
int FixedKeyLength(int v) {
    switch (v) {
    case 1:
        return 40;
    case 4:
        return 128;
    case 5:
        return 256;
    default:
        return 0;
    }
}

} // namespace

// An /Encrypt entry that is no dictionary (null, another kind, or an object that cannot be
// read) encrypts nothing: the document counts as unencrypted, as it does for other readers.
// A dictionary without a /Filter name raises: that document is encrypted by means unknown.
bool DocImpl::GetDocSecHdlrInfo(Obj** encrypt_dict, const char** filter, int* v, int* length) {
    Obj* trailer = GetTrailer();
    // The trailer of a cross-reference stream is the stream's dictionary.
    if (!trailer || !(trailer->IsDict() || trailer->IsStream()) || !HasEncryptKey(trailer))
        return false;
    Obj* found = trailer->FindObj(e_Encrypt);
    Obj* out_encrypt_dict = nullptr;
    try {
        out_encrypt_dict = found ? found->Resolve() : nullptr;
        if (!out_encrypt_dict || !out_encrypt_dict->IsDict()) return false;
    } catch (const Common::Exception&) {
        return false;
    }
    const Obj* name = out_encrypt_dict->Get(e_Filter).Value()->Resolve();
    PLX_VERIFY(name && name->IsName(), "%s", "The /Encrypt dictionary has no /Filter name");
    const Obj* v_obj = out_encrypt_dict->FindObj(e_V);
    const Obj* length_obj = out_encrypt_dict->FindObj(e_Length);
    *encrypt_dict = out_encrypt_dict;
    *filter = name->GetName();
    *v = v_obj && v_obj->IsNumber() ? ToInt32(v_obj->GetNumber()) : 0;
    const int fixed = FixedKeyLength(*v);
    *length = fixed                                  ? fixed
              : length_obj && length_obj->IsNumber() ? ToInt32(length_obj->GetNumber())
                                                     : 40;
    m_encrypt_obj_num = found->IsIndirect() ? found->GetObjNum() : 0;
    return true;
}

bool DocImpl::GetSecHdlrInfo(SecHdlrInfo& info, bool require_standard) {
    if (!GetDocSecHdlrInfo(&info.encrypt_dict, &info.filter, &info.v, &info.length))
        return false;
    PLX_VERIFY_AS(!require_standard || NameTable::Is(info.filter, e_Standard),
                  "filter == \"Standard\"",
                  "Not a standard security handler. The custom filter needs to be registered.");
    return true;
}

bool DocImpl::InitSecurityHandler(void*, bool standard_only) {
    SecHdlrInfo info;
    if (!GetSecHdlrInfo(info, false)) return true;
    std::unique_ptr<SecurityHandler> handler(
        SecurityManager::Instance().GetSecurityHandler(info.filter, info.length, info.v));
    if (standard_only && (!dynamic_cast<DefaultSecurityHandler*>(handler.get()) ||
                          !NameTable::Is(info.filter, e_Standard)))
        return false;
    return InitStdSecurityHandlerInternal(std::move(handler), info.encrypt_dict);
}

bool DocImpl::InitStdSecurityHandler() {
    SecHdlrInfo info;
    if (!GetSecHdlrInfo(info, true)) return true;
    return InitStdSecurityHandlerInternal(
        std::make_unique<DefaultSecurityHandler>(info.length, info.v), info.encrypt_dict);
}

bool DocImpl::InitStdSecurityHandler(const UString& password) {
    SecHdlrInfo info;
    if (!GetSecHdlrInfo(info, true)) return true;
    return InitStdSecurityHandlerInternal(
        std::make_unique<DefaultSecurityHandler>(password, info.length, info.v),
        info.encrypt_dict);
}

// A handler that cannot read the dictionary refuses the document like a wrong password
// does; the caller may try another password.
bool DocImpl::InitStdSecurityHandlerInternal(std::unique_ptr<SecurityHandler> handler,
                                             Obj* encrypt_dict) {
    try {
        handler->Initialize(this, encrypt_dict, nullptr);
        if (!handler->GetPermission(SecurityHandler::e_doc_open)) return false;
    } catch (const Common::Exception&) {
        return false;
    }
    std::unique_ptr<SecurityHandler> in_use(handler->Clone());
    in_use->SetModified(false);
    m_sec_hdlr = std::move(handler);
    m_sec_hdlr_in_use = std::move(in_use);
    // Object streams indexed before (by a repair's scan, say) were read without decryption.
    m_obj_stm_cache.Clear();
    ReadUnreadObjStms();
    return true;
}

void DocImpl::ApplySecurityHandler() {
    if (!m_sec_hdlr) {
        m_sec_hdlr_in_use.reset();
        return;
    }
    m_sec_hdlr_in_use.reset(m_sec_hdlr->Clone());
    m_sec_hdlr->SetModified(false);
    m_sec_hdlr_in_use->SetModified(false);
}

void DocImpl::DecryptString(uint32_t obj_num, uint16_t gen_num, std::vector<uint8_t>& bytes) {
    // The strings of the /Encrypt dictionary itself are stored as they are.
    if (!m_sec_hdlr_in_use || (m_encrypt_obj_num != 0 && obj_num == m_encrypt_obj_num)) return;
    m_sec_hdlr_in_use->DecryptString(bytes, obj_num, gen_num);
}

std::unique_ptr<Filters::Filter>
DocImpl::CreateDecryptionFilter(std::unique_ptr<Filters::Filter> input, uint32_t obj_num,
                                uint16_t gen_num) {
    if (!m_sec_hdlr_in_use) return input;
    return m_sec_hdlr_in_use->CreateDecryptionFilter(std::move(input), obj_num, gen_num);
}

std::unique_ptr<Filters::Filter>
DocImpl::CreateNamedDecryptionFilter(std::unique_ptr<Filters::Filter> input, uint32_t obj_num,
                                     uint16_t gen_num, const char* crypt_filter) {
    auto* std_hdlr = dynamic_cast<StdSecurityHandler*>(m_sec_hdlr_in_use.get());
    if (!std_hdlr) return input;
    SecurityHandler* crypt = std_hdlr->GetCryptHandler(crypt_filter);
    PLX_VERIFY(crypt, "Unknown crypt filter %s", crypt_filter);
    return crypt->CreateDecryptionFilter(std::move(input), obj_num, gen_num);
}

std::unique_ptr<Filters::Filter>
DocImpl::CreateEncryptionFilter(std::unique_ptr<Filters::Filter> input, uint32_t obj_num,
                                uint16_t gen_num) {
    // Held aside while a save writes what must stay plain (see EncryptsWrittenStrings).
    if (!m_sec_hdlr || !m_encrypt_output) return input;
    return m_sec_hdlr->CreateEncryptionFilter(std::move(input), obj_num, gen_num);
}

const StdSecurityHandler* DocImpl::StdHandler(bool for_saving) const {
    return dynamic_cast<const StdSecurityHandler*>(for_saving ? m_sec_hdlr.get()
                                                              : m_sec_hdlr_in_use.get());
}

bool DocImpl::UsesAESStreams(bool for_saving) const {
    if (for_saving && !m_encrypt_output) return false;
    const StdSecurityHandler* h = StdHandler(for_saving);
    return h && h->IsAES();
}

bool DocImpl::EncryptsMetadata(bool for_saving) const {
    const StdSecurityHandler* h = StdHandler(for_saving);
    return !h || h->GetEncryptMetadata();
}

} // namespace plx::SDF
