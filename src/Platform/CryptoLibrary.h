#pragma once

namespace plx::Platform {

// Prepares libcrypto for the library: the process's own malloc, realloc and free become
// its memory functions (possible only before libcrypto's first allocation, and skipped
// otherwise), and the SHA-1 digest and the RC2-40-CBC and triple-DES ciphers are
// registered under their standard names with the aliases "RSA-SHA1-2", "RC2", "rc2",
// "DES3" and "des3". Repeating it is harmless.
void SetUpCryptoLibrary();

// The counterpart at library shut-down. libcrypto releases its algorithm tables itself at
// process exit, and tearing them down earlier cannot be undone within the process, so a
// later start-up would find libcrypto unusable: nothing is released here.
void CleanUpCryptoLibrary();

} // namespace plx::Platform
