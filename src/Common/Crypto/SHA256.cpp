#include "Common/Crypto/SHA256.h"

#include <array>
#include <bit>
#include <cstring>

#include "Common/Crypto/ByteOrder.h"

namespace plx::Crypto {
namespace {

constexpr std::array<uint32_t, 64> kRound = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr std::array<uint32_t, 8> kInitial = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                              0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

} // namespace

void SHA256Transform(const uint8_t* block, uint32_t* state) {
    uint32_t w[64];
    for (int t = 0; t < 16; ++t) w[t] = LoadBE32(block + 4 * t);
    for (int t = 16; t < 64; ++t) {
        const uint32_t s0 = std::rotr(w[t - 15], 7) ^ std::rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
        const uint32_t s1 = std::rotr(w[t - 2], 17) ^ std::rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
        w[t] = w[t - 16] + s0 + w[t - 7] + s1;
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int t = 0; t < 64; ++t) {
        const uint32_t sum1 = std::rotr(e, 6) ^ std::rotr(e, 11) ^ std::rotr(e, 25);
        const uint32_t choice = (e & f) ^ (~e & g);
        const uint32_t t1 = h + sum1 + choice + kRound[t] + w[t];
        const uint32_t sum0 = std::rotr(a, 2) ^ std::rotr(a, 13) ^ std::rotr(a, 22);
        const uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        const uint32_t t2 = sum0 + majority;
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

void SHA256Init(SHA256Context& context) {
    std::memset(context.buffer, 0, sizeof context.buffer);
    std::memcpy(context.state, kInitial.data(), sizeof context.state);
    context.length = 0;
}

void SHA256Update(SHA256Context& context, const uint8_t* data, size_t length) {
    size_t used = size_t(context.length % 64);
    context.length += length;
    if (used) {
        const size_t take = length < 64 - used ? length : 64 - used;
        std::memcpy(context.buffer + used, data, take);
        data += take;
        length -= take;
        used += take;
        if (used < 64) return;
        SHA256Transform(context.buffer, context.state);
    }
    for (; length >= 64; data += 64, length -= 64) SHA256Transform(data, context.state);
    if (length) std::memcpy(context.buffer, data, length);
}

void SHA256Final(SHA256Context& context, uint8_t* out) {
    size_t used = size_t(context.length % 64);
    context.buffer[used++] = 0x80;
    if (used > 56) {
        std::memset(context.buffer + used, 0, 64 - used);
        SHA256Transform(context.buffer, context.state);
        used = 0;
    }
    std::memset(context.buffer + used, 0, 56 - used);
    const uint64_t bits = context.length * 8;
    StoreBE32(uint32_t(bits >> 32), context.buffer + 56);
    StoreBE32(uint32_t(bits), context.buffer + 60);
    SHA256Transform(context.buffer, context.state);
    for (int k = 0; k < 8; ++k) StoreBE32(context.state[k], out + 4 * k);
}

} // namespace plx::Crypto
