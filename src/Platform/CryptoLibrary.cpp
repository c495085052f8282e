#include "Platform/CryptoLibrary.h"

#include <cstdlib>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/objects.h>

namespace plx::Platform {

namespace {

void* Allocate(size_t size, const char*, int) {
    return std::malloc(size);
}
void* Reallocate(void* block, size_t size, const char*, int) {
    return std::realloc(block, size);
}
void Free(void* block, const char*, int) {
    std::free(block);
}

} // namespace

void SetUpCryptoLibrary() {
    // Refused once libcrypto has allocated anything; its own functions then stay, which
    // are the same C library routines.
    CRYPTO_set_mem_functions(Allocate, Reallocate, Free);
    EVP_add_digest(EVP_sha1());
    EVP_add_cipher(EVP_rc2_40_cbc());
    EVP_add_cipher(EVP_des_ede3_cbc());
    EVP_add_digest_alias(SN_sha1WithRSAEncryption, SN_sha1WithRSA);
    EVP_add_cipher_alias(SN_rc2_cbc, "RC2");
    EVP_add_cipher_alias(SN_rc2_cbc, "rc2");
    EVP_add_cipher_alias(SN_des_ede3_cbc, "DES3");
    EVP_add_cipher_alias(SN_des_ede3_cbc, "des3");
}

void CleanUpCryptoLibrary() {}

} // namespace plx::Platform
