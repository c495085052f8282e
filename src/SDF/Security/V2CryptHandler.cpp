/*
 * Derives a key from the document key, object number and generation on every call, then applies
 * RC4 with it, to a stream through a filter or to a string in place. RC4 XORs data with a
 * keystream, so the same operation encrypts and decrypts, and the encrypting methods forward to
 * the decrypting ones.
 */
#include "SDF/Security/V2CryptHandler.h"

#include "Filters/CryptoFilter.h"
#include "SDF/Security/ObjectCipher.h"

namespace plx::SDF {

bool V2CryptHandler::Authorize(int32_t permission) {
    return AuthorizeRevision4(m_key.data());
}

std::unique_ptr<Filters::Filter>
V2CryptHandler::CreateEncryptionFilter(std::unique_ptr<Filters::Filter> input, uint32_t obj_num,
                                       uint16_t gen_num) {
    return CreateDecryptionFilter(std::move(input), obj_num, gen_num);
}

std::unique_ptr<Filters::Filter>
V2CryptHandler::CreateDecryptionFilter(std::unique_ptr<Filters::Filter> input, uint32_t obj_num,
                                       uint16_t gen_num) {
    uint8_t key[16];
    const int32_t len =
        MakeObjectKey(m_key.data(), KeyLengthForMD5(), obj_num, gen_num, false, key);
    return std::make_unique<Filters::CryptoFilter>(std::move(input), key, len);
}

void V2CryptHandler::EncryptString(std::vector<uint8_t>& bytes, uint32_t obj_num,
                                   uint16_t gen_num) {
    DecryptString(bytes, obj_num, gen_num);
}

void V2CryptHandler::DecryptString(std::vector<uint8_t>& bytes, uint32_t obj_num,
                                   uint16_t gen_num) {
    uint8_t key[16];
    // Only the first len bytes of the buffer are key; the numbers must match those used when
    // encrypting, or the keystream differs.
    const int32_t len =
        MakeObjectKey(m_key.data(), KeyLengthForMD5(), obj_num, gen_num, false, key);
    RC4String(bytes, key, len);
}

} // namespace plx::SDF
