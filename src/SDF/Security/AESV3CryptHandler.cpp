/*
 * Encrypts and decrypts strings and streams with AES under the 32-byte file key itself, so the
 * object and generation numbers are ignored. The key comes from the keyed constructor or from
 * Authorize, which needs Initialize to have set the parent first.
 */
#include "SDF/Security/AESV3CryptHandler.h"

#include <cstring>

#include "Common/Exception.h"
#include "Filters/AESDecryptFilter.h"
#include "Filters/AESEncryptFilter.h"
#include "SDF/Security/ObjectCipher.h"
#include "SDF/Security/StdSecurityHandler.h"

namespace plx::SDF {

AESV3CryptHandler::AESV3CryptHandler(const uint8_t key[32], int32_t revision)
    : CryptHandler(5, 32), m_revision(revision) {
    std::memcpy(m_key.data(), key, 32);
}

bool AESV3CryptHandler::Authorize(int32_t permission) {
    PLX_VERIFY(mp_parent, "Crypt handler without a security handler");
    // Revision 5 alone selects the older check; 6, or another value, gives true.
    const bool r6 = m_revision != 5;
    // The first argument picks the password kind: false checks the owner password, true the user
    // password. The owner goes first so that a password valid as both grants owner status.
    if (mp_parent->AuthenticateR6(false, mp_parent->GetOwnerPassword(), m_key.data(), r6)) {
        mp_parent->SetOwner(true);
        return true;
    }
    // Clears the owner status that an earlier successful call may have left on the parent.
    mp_parent->SetOwner(false);
    return mp_parent->AuthenticateR6(true, mp_parent->GetUserPassword(), m_key.data(), r6);
}

std::unique_ptr<Filters::Filter>
AESV3CryptHandler::CreateEncryptionFilter(std::unique_ptr<Filters::Filter> input, uint32_t,
                                          uint16_t) {
    return std::make_unique<Filters::AESEncryptFilter>(std::move(input), m_key.data(), 32);
}

std::unique_ptr<Filters::Filter>
AESV3CryptHandler::CreateDecryptionFilter(std::unique_ptr<Filters::Filter> input, uint32_t,
                                          uint16_t) {
    return std::make_unique<Filters::AESDecryptFilter>(std::move(input), m_key.data(), 32);
}

void AESV3CryptHandler::EncryptString(std::vector<uint8_t>& bytes, uint32_t, uint16_t) {
    AESEncryptString(bytes, m_key.data(), 32);
}

void AESV3CryptHandler::DecryptString(std::vector<uint8_t>& bytes, uint32_t, uint16_t) {
    AESDecryptString(bytes, m_key.data(), 32);
}

} // namespace plx::SDF
