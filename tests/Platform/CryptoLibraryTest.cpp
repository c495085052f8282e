#include "Platform/CryptoLibrary.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>

namespace plx::Platform {
namespace {

void ExpectNamesResolve() {
    for (const char* name : {"RC2", "rc2", "DES3", "des3", "RC2-40-CBC", "DES-EDE3-CBC"}) {
        EXPECT_NE(nullptr, EVP_get_cipherbyname(name)) << name;
    }
    for (const char* name : {"SHA1", "RSA-SHA1-2"}) {
        EXPECT_NE(nullptr, EVP_get_digestbyname(name)) << name;
    }
}

// The library may start, stop and start again in one process.
TEST(CryptoLibraryTest, NamesResolveAfterSetUpAndAgainAfterCleanUp) {
    SetUpCryptoLibrary();
    ExpectNamesResolve();
    CleanUpCryptoLibrary();
    SetUpCryptoLibrary();
    ExpectNamesResolve();
    CleanUpCryptoLibrary();
}

} // namespace
} // namespace plx::Platform
