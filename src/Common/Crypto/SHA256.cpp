/*
 * Provides SHA-256 by giving a shared SHA-2 engine the 32-bit word type, the constants and the
 * initial state. A digest takes SHA256Init, then SHA256Update for the data, then SHA256Final, all
 * on one caller-owned context; SHA256Transform instead works on a bare state.
 */
#include "Common/Crypto/SHA256.h"

#include "Common/Crypto/SHA2Engine.h"

namespace plx::Crypto {
namespace {

struct SHA256Params {
    using Word = uint32_t;
    static constexpr int kRounds = 64;
    static constexpr uint32_t kRound[64] = {
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4,
        0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe,
        0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f,
        0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7,
        0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc,
        0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b,
        0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116,
        0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
        0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
        0xc67178f2};
    // In SHA-256 the first two numbers of each kSigma set are rotations and the third is a plain
    // right shift, while all three numbers of a kSum set are rotations.
    static constexpr int kSigma0[3] = {7, 18, 3};
    static constexpr int kSigma1[3] = {17, 19, 10};
    static constexpr int kSum0[3] = {2, 13, 22};
    static constexpr int kSum1[3] = {6, 11, 25};
};

using Engine = SHA2Engine<SHA256Params>;

// Only SHA256Init hands these to the engine; a caller of SHA256Transform brings its own state.
constexpr uint32_t kInitial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                  0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

} // namespace

void SHA256Transform(const uint8_t* block, uint32_t* state) {
    Engine::Transform(block, state);
}

void SHA256Init(SHA256Context& context) {
    Engine::Init(context, kInitial);
}

void SHA256Update(SHA256Context& context, const uint8_t* data, size_t length) {
    Engine::Update(context, data, length);
}

void SHA256Final(SHA256Context& context, uint8_t* out) {
    // A SHA-256 digest is all eight 32-bit state words, 32 bytes in total.
    Engine::Final(context, out, 8);
}

} // namespace plx::Crypto
