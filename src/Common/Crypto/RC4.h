#pragma once

#include <cstddef>
#include <cstdint>

namespace plx::Crypto {

// State of the RC4 stream cipher: the two indices and the permutation. A fresh state starts
// with i = j = 0; to key a used state again, reset both before RC4SetKey.
struct RC4State {
    uint8_t i = 0;
    uint8_t j = 0;
    uint8_t s[256];
};

// The RC4 key schedule over `key_length` key bytes. Leaves state.i and state.j as they are.
// A key length of 0 or less keys with an empty key: the permutation stays the identity.
void RC4SetKey(RC4State& state, const uint8_t* key, int key_length);

// XORs `length` bytes of `in` with the key stream into `out` (which may be `in`). The state
// runs on, so consecutive calls continue one stream; encryption and decryption are the same.
void RC4Crypt(RC4State& state, const uint8_t* in, uint8_t* out, size_t length);

} // namespace plx::Crypto
