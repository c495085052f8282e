#pragma once

#include <cstdint>
#include <span>

namespace plx::Crypto {

// An AES key schedule: the round keys as 32-bit words (44 for a 128-bit key, 60 for a
// 256-bit key) and the number of rounds times 16 (160 or 224; the block functions also
// accept 192). Encryption and decryption each need their own schedule.
struct AESKeySchedule {
    uint32_t round_keys[60];
    uint8_t rounds_x16 = 0;
};

// Key expansion for the cipher (AESSetEncryptKey) and for the inverse cipher
// (AESSetDecryptKey), for 128-bit and 256-bit keys. They return 0.
int AESSetEncryptKey(std::span<const uint8_t, 16> key, AESKeySchedule& schedule);
int AESSetEncryptKey(std::span<const uint8_t, 32> key, AESKeySchedule& schedule);
int AESSetDecryptKey(std::span<const uint8_t, 16> key, AESKeySchedule& schedule);
int AESSetDecryptKey(std::span<const uint8_t, 32> key, AESKeySchedule& schedule);

// One 16-byte block from `in` to `out` (which may be `in`). 0 on success; 1, with nothing
// written, when the schedule's round count is not 10, 12 or 14.
int AESEncryptBlock(const uint8_t* in, uint8_t* out, const AESKeySchedule& schedule);
int AESDecryptBlock(const uint8_t* in, uint8_t* out, const AESKeySchedule& schedule);

// CBC mode over `length` bytes from `in` to `out` (which may be `in`). `chain` (16 bytes)
// is the initialisation vector on entry and the last ciphertext block on return, so
// consecutive calls continue one stream. No pad bytes are added or removed. 0 on success;
// 1, with nothing done, when the length is negative or not a multiple of 16; 1 when the
// schedule is unusable.
int AESEncryptCBC(const uint8_t* in, uint8_t* out, int32_t length, uint8_t* chain,
                  const AESKeySchedule& schedule);
int AESDecryptCBC(const uint8_t* in, uint8_t* out, int32_t length, uint8_t* chain,
                  const AESKeySchedule& schedule);

} // namespace plx::Crypto
