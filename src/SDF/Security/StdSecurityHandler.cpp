#include "SDF/Security/StdSecurityHandler.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "Common/Crypto/AES.h"
#include "Common/Crypto/MD5.h"
#include "Common/Exception.h"
#include "Common/UString.h"
#include "Common/Utf8.h"
#include "Filters/CryptoFilter.h"
#include "Platform/RandomBytes.h"
#include "SDF/Security/AESV2CryptHandler.h"
#include "SDF/Security/AESV3CryptHandler.h"
#include "SDF/Objects/Array.h"
#include "SDF/Objects/Dict.h"
#include "SDF/DocBase.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Security/NoneCryptHandler.h"
#include "SDF/Objects/NumberCast.h"
#include "SDF/Security/ObjectCipher.h"
#include "SDF/Security/SASLprep.h"
#include "SDF/Objects/Str.h"
#include "SDF/Security/V2CryptHandler.h"

namespace plx::SDF {
namespace {

const Obj* Lookup(const Obj* dict, const Name& key) {
    const Obj* value = dict->FindObj(key);
    return value ? value->Resolve() : nullptr;
}

// A required string of the /Encrypt dictionary (raises the dictionary's missing-key
// error), copied into `out` up to its size; the rest of `out` is zero. Returns whether the
// string filled `out`.
template <size_t N>
bool CopyString(const Obj* encrypt, PredefinedName key, std::array<uint8_t, N>& out) {
    const Obj* str = encrypt->Get(key).Value()->Resolve();
    PLX_VERIFY(str && str->IsString(), "/%s is not a string", Name(key).GetName());
    out.fill(0);
    // An empty string has no buffer at all (and a short one is refused by the checks that
    // use it); copy only what is there.
    if (const size_t size = std::min(str->Size(), N); size != 0)
        std::memcpy(out.data(), str->GetBuffer(), size);
    return str->Size() >= N;
}

// Copies a string of exactly N bytes into `out`; whether it was one.
template <size_t N>
bool CopyExact(const Obj* encrypt, PredefinedName key, std::array<uint8_t, N>& out) {
    const Obj* str = Lookup(encrypt, key);
    if (!str || !str->IsString() || str->Size() != N) return false;
    std::memcpy(out.data(), str->GetBuffer(), N);
    return true;
}

// /P as a signed 32-bit value. Some producers write the unsigned form of a negative
// value (4294967292 for -4); reducing modulo 2^32 gives the permissions they meant.
int32_t PermissionsOf(double p) {
    const int64_t v = ToInt64(p);
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

bool IsPDFDocBytes(const std::vector<uint8_t>& bytes, size_t units) {
    return bytes.size() == units && !(bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF);
}

} // namespace

StdSecurityHandler::StdSecurityHandler(int32_t key_length_bits, int32_t version,
                                       const std::string& name)
    : SecurityHandler(name, version,
                      static_cast<int32_t>((static_cast<int64_t>(key_length_bits) + 7) / 8)) {
    if (version == 1 && key_length_bits != 40)
        PLX_RAISE("The encryption algorithm V=1 supports only 40 bits keys.");
    if (version == 2 && key_length_bits < 40) PLX_RAISE("Invalid key length for V=2 encryption.");
    if ((version == 4 && key_length_bits != 128) || (version == 5 && key_length_bits != 256))
        PLX_RAISE("Invalid key length for AES encryption.");
}

StdSecurityHandler::StdSecurityHandler(const StdSecurityHandler& other)
    : SecurityHandler(other), mp_encrypt(other.mp_encrypt), m_rev_num(other.m_rev_num),
      m_permissions(other.m_permissions), m_u(other.m_u), m_o(other.m_o), m_oe(other.m_oe),
      m_ue(other.m_ue), m_perms(other.m_perms), m_has_oe(other.m_has_oe), m_has_ue(other.m_has_ue),
      m_file_id(other.m_file_id), m_doc_open_filters(other.m_doc_open_filters),
      m_encrypt_metadata(other.m_encrypt_metadata), m_user_password(other.m_user_password),
      m_owner_password(other.m_owner_password), m_file_key(other.m_file_key) {
    for (const auto& [name, handler] : other.m_crypt_filters) {
        std::unique_ptr<SecurityHandler> copy(handler->Clone());
        // The copy belongs to this handler: it must not reach back into the source, which
        // may be deleted first.
        if (auto* crypt = dynamic_cast<CryptHandler*>(copy.get())) crypt->SetParent(this);
        if (handler.get() == other.mp_string_crypt) mp_string_crypt = copy.get();
        if (handler.get() == other.mp_stream_crypt) mp_stream_crypt = copy.get();
        m_crypt_filters.emplace(name, std::move(copy));
    }
}

StdSecurityHandler::~StdSecurityHandler() = default;

SecurityHandler* StdSecurityHandler::Clone() const {
    auto* copy = new StdSecurityHandler(*this);
    copy->SetModified(true);
    return copy;
}

void StdSecurityHandler::Initialize(DocBase* doc, Obj* encrypt_dict, SecurityHandler*) {
    mp_encrypt = encrypt_dict;
    if (!encrypt_dict) return;
    const Obj* r = encrypt_dict->Get(e_R).Value()->Resolve();
    m_rev_num = ToInt32(r->GetNumber());
    PLX_VERIFY_AS(m_rev_num > 1 && m_rev_num <= 6, "m_rev_num>1 && m_rev_num<=6",
                  "Invalid revision number");
    const bool whole_o = CopyString(encrypt_dict, e_O, m_o);
    const bool whole_u = CopyString(encrypt_dict, e_U, m_u);
    m_permissions = PermissionsOf(encrypt_dict->Get(e_P).Value()->Resolve()->GetNumber());

    // An /ID that refers to no object (a free one) gives no identifier: the keys of
    // revisions 5 and 6 do without one, and earlier revisions then refuse the password, as
    // they do without an /ID. The trailer's lookup already passes over a free /ID; an
    // array's elements are taken as they stand.
    Obj* trailer = doc ? doc->GetTrailer() : nullptr;
    const Obj* id = trailer ? Lookup(trailer, e_ID) : nullptr;
    if (id && id->IsArray() && id->Size() > 0) {
        const Obj* first = id->GetAt(0);
        first = first && !(first->IsIndirect() && first->IsFree()) ? first->Resolve() : nullptr;
        if (first && first->IsString()) SetFileID(first->GetBuffer(), first->Size());
    }

    if (m_version != 4 && m_version != 5) return;
    m_encrypt_metadata = true;
    const Obj* em = Lookup(encrypt_dict, e_EncryptMetadata);
    if (m_rev_num >= 4 && em && em->IsBool()) m_encrypt_metadata = em->GetBool();
    if (m_rev_num >= 5) {
        // /OE serves only the owner password and /UE only the user password: a damaged one
        // refuses its own password, not the other. So do /O and /U cut short: their hashes
        // may still match while the key salt after them, cut, would make a wrong key. /Perms
        // only repeats /P and is written again on saving, so reading does without it.
        m_has_oe = CopyExact(encrypt_dict, e_OE, m_oe) && whole_o;
        m_has_ue = CopyExact(encrypt_dict, e_UE, m_ue) && whole_u;
        CopyExact(encrypt_dict, e_Perms, m_perms);
    }
    ReadCryptFilters(doc, encrypt_dict);
}

void StdSecurityHandler::ReadCryptFilters(DocBase* doc, Obj* encrypt) {
    const Obj* cf = Lookup(encrypt, e_CF);
    m_crypt_filters.clear();
    m_doc_open_filters.clear();
    mp_string_crypt = nullptr;
    mp_stream_crypt = nullptr;
    if (!cf || !cf->IsDict()) return;
    const auto name_of = [&](PredefinedName key) {
        const Obj* v = Lookup(encrypt, key);
        return std::string(v && v->IsName() ? v->GetName() : "");
    };
    const std::string str_f = name_of(e_StrF);
    const std::string stm_f = name_of(e_StmF);
    for (auto it = cf->DictBegin(); !it.IsEnd(); ++it) {
        const Name& key = *it.Key();
        if (key.IsName(e_Identity)) continue;
        const Obj* entry = it.Value() ? it.Value()->Resolve() : nullptr;
        const Obj* cfm = entry && entry->IsDict() ? Lookup(entry, e_CFM) : nullptr;
        std::unique_ptr<SecurityHandler> handler;
        if (cfm && cfm->IsName() && std::strcmp(cfm->GetName(), "V2") == 0)
            handler = std::make_unique<V2CryptHandler>();
        else if (cfm && cfm->IsName(e_AESV2))
            handler = std::make_unique<AESV2CryptHandler>();
        else if (cfm && cfm->IsName(e_AESV3))
            handler = std::make_unique<AESV3CryptHandler>(m_rev_num);
        else
            handler = std::make_unique<NoneCryptHandler>();
        SecurityHandler* raw = handler.get();
        const std::string name = key.GetName();
        m_crypt_filters[name] = std::move(handler);
        raw->Initialize(doc, encrypt, this);
        // A filter that decrypts the document's strings or streams asks for the password
        // when the document opens, whatever its /AuthEvent says: nothing of the document
        // could be read otherwise.
        const Obj* event = entry && entry->IsDict() ? Lookup(entry, e_AuthEvent) : nullptr;
        if (!event || event->IsName(e_DocOpen) || name == str_f || name == stm_f)
            m_doc_open_filters.push_back(name);
        if (name == str_f) mp_string_crypt = raw;
        if (name == stm_f) mp_stream_crypt = raw;
    }
}

bool StdSecurityHandler::Authorize(int32_t permission) {
    const auto bit = [this](uint32_t value) {
        return (static_cast<uint32_t>(m_permissions) & value) != 0;
    };
    switch (permission) {
    case e_full_access:
        return m_owner;
    case e_doc_open:
        return TryPreparedPasswords([this] { return CheckPasswords(); });
    case e_modify_contents:
        return bit(8);
    case e_print_document:
        return bit(4);
    case e_print_faithful:
        return bit(2048);
    case e_copy_content:
        return bit(16);
    case e_modify_annotations:
        return bit(32);
    case e_fill_form_fields:
        return bit(256);
    case e_extract_for_accessibility:
        return bit(512);
    case e_assemble_document:
        return bit(1024);
    default:
        return false;
    }
}

bool StdSecurityHandler::CheckPasswords() {
    if (m_version == 4 || m_version == 5) {
        for (const std::string& name : m_doc_open_filters)
            if (!m_crypt_filters.at(name)->Authorize(e_doc_open)) return false;
        return true;
    }
    PLX_VERIFY_AS(m_key_len > 0, "m_key_len > 0", "Invalid key length");
    const int32_t n = std::min(m_key_len, 16);
    std::vector<uint8_t> user_found;
    if (AuthenticateOwnerPassword(m_owner_password, m_rev_num, n, m_file_key.data(), &user_found)) {
        m_owner = true;
        if (m_rev_num < 5) m_user_password = std::move(user_found);
        return true;
    }
    m_owner = false;
    return AuthenticateUserPassword(m_user_password, m_rev_num, n, m_file_key.data());
}

template <class Check> bool StdSecurityHandler::TryPreparedPasswords(Check check) {
    const std::vector<uint8_t> user = m_user_password;
    const std::vector<uint8_t> owner = m_owner_password;
    const auto users = PreparePassword(user, m_rev_num);
    const auto owners = PreparePassword(owner, m_rev_num);
    const size_t count = std::max(users.size(), owners.size());
    for (size_t i = 0; i < count; ++i) {
        m_user_password = users[std::min(i, users.size() - 1)];
        m_owner_password = owners[std::min(i, owners.size() - 1)];
        if (check()) return true;
    }
    m_user_password = user;
    m_owner_password = owner;
    return false;
}

std::vector<std::vector<uint8_t>>
StdSecurityHandler::PreparePassword(const std::vector<uint8_t>& password, int32_t revision) {
    std::vector<std::vector<uint8_t>> out{password};
    const bool ascii =
        std::all_of(password.begin(), password.end(), [](uint8_t b) { return b < 0x80; });
    const std::string text(password.begin(), password.end());
    if (revision >= 5) {
        std::string prepared;
        if (SASLprep(text, prepared)) out[0].assign(prepared.begin(), prepared.end());
        if (out[0].size() > kMaxR6Password) out[0].resize(kMaxR6Password);
        return out;
    }
    if (ascii || !Common::IsValidUtf8(text)) return out;
    // UTF-8 typed for a document protected with the PDFDocEncoding form of the password.
    const UString u(text.data(), static_cast<int32_t>(text.size()), UString::e_utf8);
    if (u.GetLength() == 0) return out;
    std::vector<uint8_t> doc(u.GetLength() * 2 + 2);
    doc.resize(u.ToPDFTextBuffer(doc.data(), doc.size()));
    if (IsPDFDocBytes(doc, u.GetLength()) && doc != password) out.push_back(std::move(doc));
    return out;
}

void StdSecurityHandler::SetPassword(const uint8_t* bytes, size_t length) {
    if (!bytes) return;
    m_user_password.assign(bytes, bytes + length);
    m_owner_password = m_user_password;
}

size_t StdSecurityHandler::ProcessPassword(const UString& text,
                                           std::vector<uint8_t>& target) const {
    if (text.GetLength() == 0) return 0;
    const std::string utf8 = text.ToUtf8();
    target.assign(utf8.begin(), utf8.end());
    return target.size();
}

SecurityHandler* StdSecurityHandler::GetCryptHandler(const std::string& name) const {
    const auto it = m_crypt_filters.find(name);
    return it == m_crypt_filters.end() ? nullptr : it->second.get();
}

bool StdSecurityHandler::IsAES() const {
    return (m_version == 4 || m_version == 5) &&
           (dynamic_cast<const AESV2CryptHandler*>(mp_stream_crypt) ||
            dynamic_cast<const AESV3CryptHandler*>(mp_stream_crypt));
}

std::unique_ptr<Filters::Filter>
StdSecurityHandler::CreateEncryptionFilter(std::unique_ptr<Filters::Filter> input, uint32_t obj_num,
                                           uint16_t gen_num) {
    if (m_version == 4 || m_version == 5)
        return mp_stream_crypt
                   ? mp_stream_crypt->CreateEncryptionFilter(std::move(input), obj_num, gen_num)
                   : std::move(input);
    return CreateDecryptionFilter(std::move(input), obj_num, gen_num);
}

std::unique_ptr<Filters::Filter>
StdSecurityHandler::CreateDecryptionFilter(std::unique_ptr<Filters::Filter> input, uint32_t obj_num,
                                           uint16_t gen_num) {
    if (m_version == 4 || m_version == 5)
        return mp_stream_crypt
                   ? mp_stream_crypt->CreateDecryptionFilter(std::move(input), obj_num, gen_num)
                   : std::move(input);
    PLX_VERIFY_AS(m_key_len > 0, "m_key_len > 0", "Invalid key length");
    uint8_t key[16];
    const int32_t len = MakeObjectKey(m_file_key.data(), m_key_len, obj_num, gen_num, false, key);
    return std::make_unique<Filters::CryptoFilter>(std::move(input), key, len);
}

void StdSecurityHandler::EncryptString(std::vector<uint8_t>& bytes, uint32_t obj_num,
                                       uint16_t gen_num) {
    if (m_version == 4 || m_version == 5) {
        if (mp_string_crypt) mp_string_crypt->EncryptString(bytes, obj_num, gen_num);
        return;
    }
    DecryptString(bytes, obj_num, gen_num);
}

void StdSecurityHandler::DecryptString(std::vector<uint8_t>& bytes, uint32_t obj_num,
                                       uint16_t gen_num) {
    if (m_version == 4 || m_version == 5) {
        if (mp_string_crypt) mp_string_crypt->DecryptString(bytes, obj_num, gen_num);
        return;
    }
    PLX_VERIFY_AS(m_key_len > 0, "m_key_len > 0", "Invalid key length");
    uint8_t key[16];
    const int32_t len = MakeObjectKey(m_file_key.data(), m_key_len, obj_num, gen_num, false, key);
    RC4String(bytes, key, len);
}

} // namespace plx::SDF
