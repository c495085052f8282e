#pragma once

#include <cstddef>
#include <cstdint>

namespace plx::Crypto {

// A running SHA-256 hash: the bytes of an unfinished block, the eight hash words and the
// number of bytes appended so far.
struct SHA256Context {
    uint8_t buffer[64];
    uint32_t state[8];
    uint64_t length;
};

// Hashing runs Init, then Update any number of times, then Final.
void SHA256Init(SHA256Context& context);
void SHA256Update(SHA256Context& context, const uint8_t* data, size_t length);
// Pads, compresses the last block(s) and writes the 32-byte digest to `out`.
void SHA256Final(SHA256Context& context, uint8_t* out);

// The compression function over one 64-byte block.
void SHA256Transform(const uint8_t* block, uint32_t* state);

} // namespace plx::Crypto
