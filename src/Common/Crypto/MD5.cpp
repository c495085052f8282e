/*
 * Computes an MD5 digest in a single call. Compress folds each 64-byte block into four running
 * words, first straight from the caller's data, then from a local buffer that holds the leftover
 * bytes and the padding. The state is local, so calls share only the constant tables.
 */
#include "Common/Crypto/MD5.h"

#include <array>
#include <bit>
#include <cstring>

#include "Common/Crypto/ByteOrder.h"

namespace plx::Crypto {
namespace {

// Entry k is the integer part of 2^32 times |sin(k + 1)|, with the angle in radians.
constexpr std::array<uint32_t, 64> kSine = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr std::array<uint8_t, 64> kShift = {
    7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 5,  9,  14, 20, 5,  9,
    14, 20, 5,  9,  14, 20, 5,  9,  14, 20, 4,  11, 16, 23, 4,  11, 16, 23, 4,  11, 16, 23,
    4,  11, 16, 23, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21};

void Compress(uint32_t state[4], const uint8_t* block) {
    uint32_t x[16];
    for (int k = 0; k < 16; ++k) x[k] = LoadLE<uint32_t>(block + 4 * k);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int k = 0; k < 64; ++k) {
        uint32_t f;
        int g;
        // Each group of 16 steps has its own mixing function and visits all 16 message words once
        // in its own order; the second group starts with words 1, 6 and 11.
        if (k < 16) {
            f = (b & c) | (~b & d);
            g = k;
        } else if (k < 32) {
            f = (d & b) | (~d & c);
            g = (5 * k + 1) & 15;
        } else if (k < 48) {
            f = b ^ c ^ d;
            g = (3 * k + 5) & 15;
        } else {
            f = c ^ (b | ~d);
            g = (7 * k) & 15;
        }
        const uint32_t rotated = std::rotl(a + f + kSine[k] + x[g], kShift[k]);
        // The four words change roles at each step and only `b` gets a new value, so `rotated`
        // must be computed before the moves overwrite `a`.
        a = d;
        d = c;
        c = b;
        b += rotated;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

} // namespace

void MD5(const uint8_t* data, int32_t length, uint8_t* out) {
    if (length < 0) return;
    uint32_t state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    const size_t size = size_t(length);
    const size_t whole = size / 64 * 64;
    for (size_t pos = 0; pos < whole; pos += 64) Compress(state, data + pos);

    // The tail, the 0x80 marker and the 64-bit bit count take one or two more blocks.
    uint8_t tail[128] = {};
    const size_t rest = size - whole;
    // With no leftover bytes the copy is skipped, so a null `data` with length 0 never reaches
    // memcpy.
    if (rest) std::memcpy(tail, data + whole, rest);
    tail[rest] = 0x80;
    // The marker and the length field need 9 bytes: 55 leftover bytes just fill one block, while
    // 56 need a second.
    const size_t tail_size = rest < 56 ? 64 : 128;
    const uint64_t bits = uint64_t(size) * 8;
    // The bit count goes into the last 8 bytes, low half first.
    StoreLE<uint32_t>(uint32_t(bits), tail + tail_size - 8);
    StoreLE<uint32_t>(uint32_t(bits >> 32), tail + tail_size - 4);
    for (size_t pos = 0; pos < tail_size; pos += 64) Compress(state, tail + pos);

    for (int k = 0; k < 4; ++k) StoreLE<uint32_t>(state[k], out + 4 * k);
}

} // namespace plx::Crypto
