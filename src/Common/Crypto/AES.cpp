#include "Common/Crypto/AES.h"

#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include "Common/Crypto/ByteOrder.h"

namespace plx::Crypto {
namespace {

using Table = std::array<uint32_t, 256>;
using ByteTable = std::array<uint8_t, 256>;

// Multiplication in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1.
constexpr uint8_t GfMul(uint8_t a, uint8_t b) {
    uint8_t product = 0;
    while (b) {
        if (b & 1) product ^= a;
        a = uint8_t((a << 1) ^ ((a & 0x80) ? 0x1b : 0));
        b >>= 1;
    }
    return product;
}

// The S-box: the multiplicative inverse followed by the affine map.
constexpr ByteTable MakeSBox() {
    ByteTable sbox{};
    for (int x = 0; x < 256; ++x) {
        uint8_t inverse = 0;
        for (int y = 1; y < 256 && x; ++y) {
            if (GfMul(uint8_t(x), uint8_t(y)) == 1) {
                inverse = uint8_t(y);
                break;
            }
        }
        uint8_t b = inverse;
        uint8_t s = b;
        for (int r = 0; r < 4; ++r) {
            b = uint8_t((b << 1) | (b >> 7));
            s ^= b;
        }
        sbox[x] = uint8_t(s ^ 0x63);
    }
    return sbox;
}

constexpr ByteTable MakeInverseSBox(const ByteTable& sbox) {
    ByteTable inverse{};
    for (int x = 0; x < 256; ++x) inverse[sbox[x]] = uint8_t(x);
    return inverse;
}

constexpr uint32_t Word(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    return uint32_t(b0) << 24 | uint32_t(b1) << 16 | uint32_t(b2) << 8 | b3;
}

// Column-mixing tables: entry x is the column (2s, s, s, 3s) of s = S[x] (encryption) or
// (14s, 9s, 13s, 11s) of s = S^-1[x] (decryption), rotated right by 8 * rotation bits.
constexpr Table MakeEncTable(const ByteTable& sbox, int rotation) {
    Table t{};
    for (int x = 0; x < 256; ++x) {
        const uint8_t s = sbox[x];
        t[x] = std::rotr(Word(GfMul(s, 2), s, s, GfMul(s, 3)), 8 * rotation);
    }
    return t;
}

constexpr Table MakeDecTable(const ByteTable& inv_sbox, int rotation) {
    Table t{};
    for (int x = 0; x < 256; ++x) {
        const uint8_t s = inv_sbox[x];
        t[x] = std::rotr(Word(GfMul(s, 14), GfMul(s, 9), GfMul(s, 13), GfMul(s, 11)), 8 * rotation);
    }
    return t;
}

constexpr ByteTable kSBox = MakeSBox();
constexpr ByteTable kInvSBox = MakeInverseSBox(kSBox);
constexpr Table kTe0 = MakeEncTable(kSBox, 0), kTe1 = MakeEncTable(kSBox, 1),
                kTe2 = MakeEncTable(kSBox, 2), kTe3 = MakeEncTable(kSBox, 3);
constexpr Table kTd0 = MakeDecTable(kInvSBox, 0), kTd1 = MakeDecTable(kInvSBox, 1),
                kTd2 = MakeDecTable(kInvSBox, 2), kTd3 = MakeDecTable(kInvSBox, 3);
static_assert(kSBox[0x00] == 0x63 && kSBox[0x53] == 0xed && kInvSBox[0x63] == 0x00);

constexpr std::array<uint8_t, 10> kRcon = {0x01, 0x02, 0x04, 0x08, 0x10,
                                           0x20, 0x40, 0x80, 0x1b, 0x36};

uint32_t SubWord(uint32_t w) {
    return Word(kSBox[w >> 24], kSBox[(w >> 16) & 0xff], kSBox[(w >> 8) & 0xff], kSBox[w & 0xff]);
}

void ExpandKey(const uint8_t* key, int key_words, AESKeySchedule& schedule) {
    const int rounds = key_words + 6;
    const int total = 4 * (rounds + 1);
    uint32_t* w = schedule.round_keys;
    for (int k = 0; k < key_words; ++k) w[k] = LoadBE32(key + 4 * k);
    for (int k = key_words; k < total; ++k) {
        uint32_t temp = w[k - 1];
        if (k % key_words == 0)
            temp = SubWord(std::rotl(temp, 8)) ^ uint32_t(kRcon[k / key_words - 1]) << 24;
        else if (key_words > 6 && k % key_words == 4)
            temp = SubWord(temp);
        w[k] = w[k - key_words] ^ temp;
    }
    schedule.rounds_x16 = uint8_t(rounds * 16);
}

// The equivalent inverse cipher uses the round keys in reverse order, with the column
// mixing undone on every round key but the first and the last.
void InvertSchedule(AESKeySchedule& schedule) {
    const int rounds = schedule.rounds_x16 / 16;
    uint32_t* w = schedule.round_keys;
    for (int lo = 0, hi = 4 * rounds; lo < hi; lo += 4, hi -= 4)
        for (int c = 0; c < 4; ++c) std::swap(w[lo + c], w[hi + c]);
    for (int k = 4; k < 4 * rounds; ++k) {
        const uint32_t v = w[k];
        w[k] = kTd0[kSBox[v >> 24]] ^ kTd1[kSBox[(v >> 16) & 0xff]] ^ kTd2[kSBox[(v >> 8) & 0xff]] ^
               kTd3[kSBox[v & 0xff]];
    }
}

// Rounds of a usable schedule, or 0.
int RoundsOf(const AESKeySchedule& schedule) {
    const int rounds = schedule.rounds_x16 / 16;
    return (schedule.rounds_x16 % 16 == 0 && (rounds == 10 || rounds == 12 || rounds == 14))
               ? rounds
               : 0;
}

void EncryptBlock(const uint8_t* in, uint8_t* out, const uint32_t* rk, int rounds) {
    uint32_t s0 = LoadBE32(in) ^ rk[0];
    uint32_t s1 = LoadBE32(in + 4) ^ rk[1];
    uint32_t s2 = LoadBE32(in + 8) ^ rk[2];
    uint32_t s3 = LoadBE32(in + 12) ^ rk[3];
    for (int r = 1; r < rounds; ++r) {
        rk += 4;
        const uint32_t t0 = kTe0[s0 >> 24] ^ kTe1[(s1 >> 16) & 0xff] ^ kTe2[(s2 >> 8) & 0xff] ^
                            kTe3[s3 & 0xff] ^ rk[0];
        const uint32_t t1 = kTe0[s1 >> 24] ^ kTe1[(s2 >> 16) & 0xff] ^ kTe2[(s3 >> 8) & 0xff] ^
                            kTe3[s0 & 0xff] ^ rk[1];
        const uint32_t t2 = kTe0[s2 >> 24] ^ kTe1[(s3 >> 16) & 0xff] ^ kTe2[(s0 >> 8) & 0xff] ^
                            kTe3[s1 & 0xff] ^ rk[2];
        const uint32_t t3 = kTe0[s3 >> 24] ^ kTe1[(s0 >> 16) & 0xff] ^ kTe2[(s1 >> 8) & 0xff] ^
                            kTe3[s2 & 0xff] ^ rk[3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    rk += 4;
    const auto last = [](uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t key) {
        return Word(kSBox[a >> 24], kSBox[(b >> 16) & 0xff], kSBox[(c >> 8) & 0xff],
                    kSBox[d & 0xff]) ^
               key;
    };
    StoreBE32(last(s0, s1, s2, s3, rk[0]), out);
    StoreBE32(last(s1, s2, s3, s0, rk[1]), out + 4);
    StoreBE32(last(s2, s3, s0, s1, rk[2]), out + 8);
    StoreBE32(last(s3, s0, s1, s2, rk[3]), out + 12);
}

void DecryptBlock(const uint8_t* in, uint8_t* out, const uint32_t* rk, int rounds) {
    uint32_t s0 = LoadBE32(in) ^ rk[0];
    uint32_t s1 = LoadBE32(in + 4) ^ rk[1];
    uint32_t s2 = LoadBE32(in + 8) ^ rk[2];
    uint32_t s3 = LoadBE32(in + 12) ^ rk[3];
    for (int r = 1; r < rounds; ++r) {
        rk += 4;
        const uint32_t t0 = kTd0[s0 >> 24] ^ kTd1[(s3 >> 16) & 0xff] ^ kTd2[(s2 >> 8) & 0xff] ^
                            kTd3[s1 & 0xff] ^ rk[0];
        const uint32_t t1 = kTd0[s1 >> 24] ^ kTd1[(s0 >> 16) & 0xff] ^ kTd2[(s3 >> 8) & 0xff] ^
                            kTd3[s2 & 0xff] ^ rk[1];
        const uint32_t t2 = kTd0[s2 >> 24] ^ kTd1[(s1 >> 16) & 0xff] ^ kTd2[(s0 >> 8) & 0xff] ^
                            kTd3[s3 & 0xff] ^ rk[2];
        const uint32_t t3 = kTd0[s3 >> 24] ^ kTd1[(s2 >> 16) & 0xff] ^ kTd2[(s1 >> 8) & 0xff] ^
                            kTd3[s0 & 0xff] ^ rk[3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    rk += 4;
    const auto last = [](uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t key) {
        return Word(kInvSBox[a >> 24], kInvSBox[(b >> 16) & 0xff], kInvSBox[(c >> 8) & 0xff],
                    kInvSBox[d & 0xff]) ^
               key;
    };
    StoreBE32(last(s0, s3, s2, s1, rk[0]), out);
    StoreBE32(last(s1, s0, s3, s2, rk[1]), out + 4);
    StoreBE32(last(s2, s1, s0, s3, rk[2]), out + 8);
    StoreBE32(last(s3, s2, s1, s0, rk[3]), out + 12);
}

} // namespace

int AESSetEncryptKey(std::span<const uint8_t, 16> key, AESKeySchedule& schedule) {
    ExpandKey(key.data(), 4, schedule);
    return 0;
}

int AESSetEncryptKey(std::span<const uint8_t, 32> key, AESKeySchedule& schedule) {
    ExpandKey(key.data(), 8, schedule);
    return 0;
}

int AESSetDecryptKey(std::span<const uint8_t, 16> key, AESKeySchedule& schedule) {
    ExpandKey(key.data(), 4, schedule);
    InvertSchedule(schedule);
    return 0;
}

int AESSetDecryptKey(std::span<const uint8_t, 32> key, AESKeySchedule& schedule) {
    ExpandKey(key.data(), 8, schedule);
    InvertSchedule(schedule);
    return 0;
}

int AESEncryptBlock(const uint8_t* in, uint8_t* out, const AESKeySchedule& schedule) {
    const int rounds = RoundsOf(schedule);
    if (!rounds) return 1;
    EncryptBlock(in, out, schedule.round_keys, rounds);
    return 0;
}

int AESDecryptBlock(const uint8_t* in, uint8_t* out, const AESKeySchedule& schedule) {
    const int rounds = RoundsOf(schedule);
    if (!rounds) return 1;
    DecryptBlock(in, out, schedule.round_keys, rounds);
    return 0;
}

int AESEncryptCBC(const uint8_t* in, uint8_t* out, int32_t length, uint8_t* chain,
                  const AESKeySchedule& schedule) {
    const int rounds = RoundsOf(schedule);
    if (length < 0 || length % 16 != 0 || !rounds) return 1;
    for (int32_t pos = 0; pos < length; pos += 16) {
        for (int k = 0; k < 16; ++k) chain[k] ^= in[pos + k];
        EncryptBlock(chain, chain, schedule.round_keys, rounds);
        std::memcpy(out + pos, chain, 16);
    }
    return 0;
}

int AESDecryptCBC(const uint8_t* in, uint8_t* out, int32_t length, uint8_t* chain,
                  const AESKeySchedule& schedule) {
    const int rounds = RoundsOf(schedule);
    if (length < 0 || length % 16 != 0 || !rounds) return 1;
    uint8_t cipher[16];
    for (int32_t pos = 0; pos < length; pos += 16) {
        std::memcpy(cipher, in + pos, 16);
        DecryptBlock(cipher, out + pos, schedule.round_keys, rounds);
        for (int k = 0; k < 16; ++k) out[pos + k] ^= chain[k];
        std::memcpy(chain, cipher, 16);
    }
    return 0;
}

} // namespace plx::Crypto
