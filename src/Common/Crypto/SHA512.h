#pragma once

#include <cstddef>
#include <cstdint>

namespace plx::Crypto {

// A running SHA-512 or SHA-384 hash (they differ only in the initial hash words and in the
// length of the digest): the bytes of an unfinished block, the eight hash words and the
// number of bytes appended so far.
struct SHA512Context {
    uint8_t buffer[128];
    uint64_t state[8];
    uint64_t length;
};

// Hashing runs SHA512Init or SHA384Init, then SHA512Update any number of times, then
// SHA512Final.
void SHA512Init(SHA512Context& context);
void SHA384Init(SHA512Context& context);
void SHA512Update(SHA512Context& context, const uint8_t* data, size_t length);
// Pads, compresses the last block(s) and writes the first `words` hash words (8 for SHA-512,
// 6 for SHA-384; at most 8) big-endian to `out`.
void SHA512Final(SHA512Context& context, uint8_t* out, int words);

// The compression function over one 128-byte block.
void SHA512Transform(const uint8_t* block, uint64_t* state);

} // namespace plx::Crypto
