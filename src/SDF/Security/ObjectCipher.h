#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plx::SDF {

// The per-object ciphers that the standard handler and its crypt handlers share.

// The object key: MD5 of the first n bytes of `file_key` (n clamped to 1..16), the object
// number's low 3 bytes and the generation's low 2 bytes, low byte first, and for AES the
// bytes "sAlT". Returns the number of key bytes to use: min(n + 5, 16) for RC4, 16 for AES.
int32_t MakeObjectKey(const uint8_t* file_key, int32_t n, uint32_t obj_num, uint16_t gen_num,
                      bool aes, uint8_t key_out[16]);

// RC4 over the bytes in place with a fresh state (its own inverse).
void RC4String(std::vector<uint8_t>& bytes, const uint8_t* key, int32_t key_len);

// AES-CBC with a random 16-byte initialisation vector in front and PKCS#7 padding; the
// key is 16 or 32 bytes. Raises "Unable to generate random bytes" when the system's random
// source fails.
void AESEncryptString(std::vector<uint8_t>& bytes, const uint8_t* key, int32_t key_len);
// The inverse. Data shorter than 32 bytes or not a multiple of 16 is left unchanged; a
// last byte that is not a valid pad length removes nothing.
void AESDecryptString(std::vector<uint8_t>& bytes, const uint8_t* key, int32_t key_len);

} // namespace plx::SDF
