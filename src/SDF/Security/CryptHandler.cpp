/*
 * Links a crypt handler to its StdSecurityHandler and runs the password check shared by the
 * derived handlers. Initialize, or SetParent on a clone, must supply the parent before
 * authorisation. Without one, the forwarded questions answer false or null, while the password
 * check raises.
 */
#include "SDF/Security/CryptHandler.h"

#include <algorithm>

#include "Common/Exception.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/NumberCast.h"
#include "SDF/Objects/Obj.h"
#include "SDF/Security/StdSecurityHandler.h"

namespace plx::SDF {

CryptHandler::CryptHandler(int32_t version, int32_t key_length)
    : SecurityHandler("Standard", version, key_length) {}

void CryptHandler::OnAuthorizeFailed() {
    if (mp_parent) mp_parent->OnAuthorizeFailed();
}

bool CryptHandler::RequestAuthorizationData(int32_t permission) {
    return mp_parent && mp_parent->RequestAuthorizationData(permission);
}

bool CryptHandler::RunUserCallback(void* data) {
    return mp_parent && mp_parent->RunUserCallback(data);
}

Obj* CryptHandler::FillEncryptDict(DocBase* doc) {
    return mp_parent ? mp_parent->FillEncryptDict(doc) : nullptr;
}

bool CryptHandler::GetPermission(int32_t permission) {
    return mp_parent && mp_parent->GetPermission(permission);
}

void CryptHandler::Initialize(DocBase* doc, Obj* encrypt_dict, SecurityHandler* parent) {
    // A parent of another type becomes null here, as if none had been given.
    mp_parent = dynamic_cast<StdSecurityHandler*>(parent);
    if (!ReadsLength() || !encrypt_dict) return;
    const Obj* length = encrypt_dict->FindObj(e_Length);
    if (length && length->IsNumber()) {
        const int64_t bits = ToInt64(length->GetNumber());
        // Bits round up to whole bytes: 128 gives 16, and 41 gives (41 + 7) / 8 = 6. Clamping
        // before the cast keeps a huge /Length from wrapping in 32 bits, and a zero or negative
        // one stays at 0 or -1, which KeyLengthForMD5 rejects.
        m_key_len = static_cast<int32_t>(std::clamp<int64_t>((bits + 7) / 8, -1, 1 << 20));
    }
}

int32_t CryptHandler::KeyLengthForMD5() const {
    PLX_VERIFY_AS(m_key_len > 0, "m_key_len > 0", "Invalid key length");
    // An MD5 digest has 16 bytes, so a /Length of 256 bits (32 bytes) still yields 16.
    return std::min(m_key_len, 16);
}

bool CryptHandler::AuthorizeRevision4(uint8_t* key_out) {
    PLX_VERIFY(mp_parent, "Crypt handler without a security handler");
    const int32_t n = KeyLengthForMD5();
    std::vector<uint8_t> user_found;
    if (mp_parent->AuthenticateOwnerPassword(mp_parent->GetOwnerPassword(), 4, n, key_out,
                                             &user_found)) {
        mp_parent->SetOwner(true);
        // The owner check also recovers the user password, which is stored on the parent in place
        // of the one that was tried.
        mp_parent->SetUserPassword(std::move(user_found));
        return true;
    }
    mp_parent->SetOwner(false);
    return mp_parent->AuthenticateUserPassword(mp_parent->GetUserPassword(), 4, n, key_out);
}

} // namespace plx::SDF
