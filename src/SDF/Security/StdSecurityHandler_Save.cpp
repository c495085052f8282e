/*
 * Builds a new /Encrypt dictionary when a modified handler is saved, and leaves the handler
 * holding the matching key and crypt handler. FillEncryptDict sets the file ID first, then has the
 * password values and file key made for the revision, and last installs the crypt filter for
 * versions 4 and 5. That order matters: the key of revisions 2 to 4 hashes the file ID, and the
 * crypt handler is constructed from the finished key.
 */
#include "SDF/Security/StdSecurityHandler.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "Common/Crypto/AES.h"
#include "Common/Exception.h"
#include "Platform/RandomBytes.h"
#include "SDF/Security/AESV2CryptHandler.h"
#include "SDF/Security/AESV3CryptHandler.h"
#include "SDF/Objects/Array.h"
#include "SDF/Objects/Dict.h"
#include "SDF/DocBase.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Str.h"

namespace plx::SDF {
namespace {

void Random(uint8_t* out, size_t n) {
    PLX_VERIFY(Platform::GetRandomBytes(out, n), "Unable to generate random bytes");
}

void PutBytes(Obj* dict, PredefinedName key, const uint8_t* bytes, size_t n) {
    dict->Put(key, new Str(bytes, n));
}

void AES256EncryptNoIV(const uint8_t key[32], const uint8_t* in, uint8_t* out, int32_t len) {
    Crypto::AESKeySchedule ks;
    Crypto::AESSetEncryptKey(std::span<const uint8_t, 32>(key, 32), ks);
    uint8_t chain[16] = {};
    Crypto::AESEncryptCBC(in, out, len, chain, ks);
}

} // namespace

Obj* StdSecurityHandler::FillEncryptDict(DocBase* doc) {
    // An unmodified handler keeps its existing dictionary, which may be null if none was ever read
    // or made.
    if (!IsModified()) return mp_encrypt;
    PLX_VERIFY(doc, "%s", "No document to write /Encrypt into");
    Obj* trailer = doc->GetTrailer();
    PLX_VERIFY(trailer, "%s", "The document has no trailer");
    Indirect* entry = doc->AddObj(new Dict());
    trailer->Put(e_Encrypt, entry);
    Obj* encrypt = entry->Resolve();
    mp_encrypt = encrypt;

    encrypt->PutNumber(e_P, m_permissions);
    uint8_t id[16];
    Random(id, sizeof id);
    Obj* ids = trailer->PutArray(e_ID);
    // Both /ID strings get the same fresh value. The key derivation uses the first, so it must
    // also reach m_file_id before the passwords are filled in.
    ids->PushBack(new Str(id, sizeof id));
    ids->PushBack(new Str(id, sizeof id));
    SetFileID(id, sizeof id);

    if (m_rev_num >= 5)
        FillPasswordsR6(encrypt);
    else
        FillPasswordsR4(encrypt);
    // The flag defaults to true when absent, so only false is written. A reader needs it to derive
    // the same key, because revision 4 hashes four extra bytes when it is false.
    if (m_rev_num >= 4 && !m_encrypt_metadata) encrypt->PutBool(e_EncryptMetadata, false);

    encrypt->PutName(e_Filter, e_Standard);
    encrypt->PutNumber(e_R, m_rev_num);
    encrypt->PutNumber(e_V, m_version);
    // m_key_len is in bytes and /Length here in bits: 16 becomes 128.
    if (m_version >= 2 && m_version <= 4) encrypt->PutNumber(e_Length, m_key_len * 8.0);
    if (m_version == 5) encrypt->PutNumber(e_Length, 256);
    if (m_version == 4 || m_version == 5) InstallSavingCryptFilter(doc, encrypt);
    return encrypt;
}

void StdSecurityHandler::FillPasswordsR4(Obj* encrypt) {
    PLX_VERIFY_AS(m_key_len > 0, "m_key_len > 0", "Invalid key length");
    const int32_t n = std::min(m_key_len, 16);
    const int32_t rev = std::clamp(m_rev_num, 2, 4);
    uint8_t padded_user[32];
    PadPassword(m_user_password, padded_user);
    // Without an owner password the user password serves as both.
    const auto& owner = m_owner_password.empty() ? m_user_password : m_owner_password;
    m_o.fill(0);
    // /O must be complete before ComputeUserHash runs, because the file key hashes m_o.
    ComputeOwnerHash(owner, rev, n, padded_user, m_o.data());
    PutBytes(encrypt, e_O, m_o.data(), 32);
    m_u.fill(0);
    ComputeUserHash(m_user_password, rev, n, m_file_key.data(), m_u.data());
    PutBytes(encrypt, e_U, m_u.data(), 32);
}

void StdSecurityHandler::FillPasswordsR6(Obj* encrypt) {
    const bool r6 = m_rev_num == 6;
    // The first prepared form is the one written.
    const std::vector<uint8_t> user = PreparePassword(m_user_password, m_rev_num)[0];
    const std::vector<uint8_t> owner = PreparePassword(
        m_owner_password.empty() ? m_user_password : m_owner_password, m_rev_num)[0];
    // The file key is random and independent of the passwords, which only wrap it; either one can
    // therefore unwrap the same key.
    Random(m_file_key.data(), 32);
    uint8_t hash[32];

    // /U: hash ‖ validation salt ‖ key salt; /UE: the file key under the key-salt hash.
    Random(m_u.data() + 32, 16);
    // The hash fills bytes 0 to 31 of m_u and leaves the salts behind it intact.
    ComputeHashR6(user.data(), user.size(), m_u.data() + 32, nullptr, r6, m_u.data());
    ComputeHashR6(user.data(), user.size(), m_u.data() + 40, nullptr, r6, hash);
    AES256EncryptNoIV(hash, m_file_key.data(), m_ue.data(), 32);
    m_has_ue = true;

    // /O and /OE likewise, over the owner password and the 48 bytes of /U.
    Random(m_o.data() + 32, 16);
    // All 48 bytes of /U enter this hash, so m_u must be final by now; changing it later would
    // invalidate /O and /OE.
    ComputeHashR6(owner.data(), owner.size(), m_o.data() + 32, m_u.data(), r6, m_o.data());
    ComputeHashR6(owner.data(), owner.size(), m_o.data() + 40, m_u.data(), r6, hash);
    AES256EncryptNoIV(hash, m_file_key.data(), m_oe.data(), 32);
    m_has_oe = true;

    // /Perms: the permissions, FF FF FF FF, the metadata flag and "adb", one AES block.
    uint8_t perms[16];
    const auto p = static_cast<uint32_t>(m_permissions);
    for (int i = 0; i < 4; ++i) perms[i] = static_cast<uint8_t>(p >> (8 * i));
    std::fill_n(perms + 4, 4, 0xFF);
    perms[8] = m_encrypt_metadata ? 'T' : 'F';
    perms[9] = 'a';
    perms[10] = 'd';
    perms[11] = 'b';
    Random(perms + 12, 4);
    // For a single block, CBC with a zero IV equals plain ECB, the mode the standard asks for
    // here.
    AES256EncryptNoIV(m_file_key.data(), perms, m_perms.data(), 16);

    PutBytes(encrypt, e_O, m_o.data(), 48);
    PutBytes(encrypt, e_U, m_u.data(), 48);
    PutBytes(encrypt, e_OE, m_oe.data(), 32);
    PutBytes(encrypt, e_UE, m_ue.data(), 32);
    PutBytes(encrypt, e_Perms, m_perms.data(), 16);
}

void StdSecurityHandler::InstallSavingCryptFilter(DocBase* doc, Obj* encrypt) {
    const bool aes256 = m_version == 5;
    Obj* cf = encrypt->PutDict(e_CF);
    Obj* std_cf = cf->PutDict("StdCF");
    std_cf->PutName(e_AuthEvent, e_DocOpen);
    std_cf->PutName(e_CFM, aes256 ? e_AESV3 : e_AESV2);
    // Counted in bytes here, whereas the /Length of the /Encrypt dictionary is in bits.
    std_cf->PutNumber(e_Length, aes256 ? 32 : 16);
    encrypt->Put(e_StmF, new Name("StdCF"));
    encrypt->Put(e_StrF, new Name("StdCF"));

    std::unique_ptr<SecurityHandler> handler;
    if (aes256)
        handler = std::make_unique<AESV3CryptHandler>(m_file_key.data(), m_rev_num == 5 ? 5 : 6);
    else
        handler = std::make_unique<AESV2CryptHandler>(m_file_key.data());
    // Destroys the previous crypt handlers, so the string and stream pointers must be reset before
    // anything uses them.
    m_crypt_filters.clear();
    m_doc_open_filters.assign(1, "StdCF");
    mp_string_crypt = handler.get();
    mp_stream_crypt = handler.get();
    // Moving the unique_ptr into the map does not move the object, so the borrowed pointers stay
    // valid. They last as long as the map entry.
    SecurityHandler* raw = handler.get();
    m_crypt_filters["StdCF"] = std::move(handler);
    raw->Initialize(doc, encrypt, this);
}

} // namespace plx::SDF
