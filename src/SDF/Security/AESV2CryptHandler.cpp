/*
 * Encrypts and decrypts strings and streams with AES under a key derived afresh for each object.
 * The 16-byte file key comes either from the keyed constructor or from Authorize, and one of them
 * must have supplied it before a cipher method runs. Each cipher method then has MakeObjectKey mix
 * in the object and generation numbers.
 */
#include "SDF/Security/AESV2CryptHandler.h"

#include <cstring>

#include "Filters/AESDecryptFilter.h"
#include "Filters/AESEncryptFilter.h"
#include "SDF/Security/ObjectCipher.h"

namespace plx::SDF {

AESV2CryptHandler::AESV2CryptHandler(const uint8_t key[16]) : CryptHandler(4, 16) {
    std::memcpy(m_key.data(), key, 16);
}

bool AESV2CryptHandler::Authorize(int32_t permission) {
    // The shared check writes the file key straight into m_key; the requested permission plays no
    // part in it.
    return AuthorizeRevision4(m_key.data());
}

// Streams get the whole 16-byte object key, like strings: AES-128 has no shorter key, and
// a short /Length must not make every stream of the file unreadable.
std::unique_ptr<Filters::Filter>
AESV2CryptHandler::CreateEncryptionFilter(std::unique_ptr<Filters::Filter> input, uint32_t obj_num,
                                          uint16_t gen_num) {
    uint8_t key[16];
    // ReadsLength is false here, so KeyLengthForMD5 stays at the constructor's 16. Decryption must
    // pass the same object and generation numbers as encryption, or it derives another key.
    MakeObjectKey(m_key.data(), KeyLengthForMD5(), obj_num, gen_num, true, key);
    return std::make_unique<Filters::AESEncryptFilter>(std::move(input), key, 16);
}

std::unique_ptr<Filters::Filter>
AESV2CryptHandler::CreateDecryptionFilter(std::unique_ptr<Filters::Filter> input, uint32_t obj_num,
                                          uint16_t gen_num) {
    uint8_t key[16];
    MakeObjectKey(m_key.data(), KeyLengthForMD5(), obj_num, gen_num, true, key);
    return std::make_unique<Filters::AESDecryptFilter>(std::move(input), key, 16);
}

void AESV2CryptHandler::EncryptString(std::vector<uint8_t>& bytes, uint32_t obj_num,
                                      uint16_t gen_num) {
    uint8_t key[16];
    MakeObjectKey(m_key.data(), KeyLengthForMD5(), obj_num, gen_num, true, key);
    AESEncryptString(bytes, key, 16);
}

void AESV2CryptHandler::DecryptString(std::vector<uint8_t>& bytes, uint32_t obj_num,
                                      uint16_t gen_num) {
    uint8_t key[16];
    MakeObjectKey(m_key.data(), KeyLengthForMD5(), obj_num, gen_num, true, key);
    AESDecryptString(bytes, key, 16);
}

} // namespace plx::SDF
