/*
 * Runs AES on single 16-byte blocks and in CBC mode, using look-up tables that are computed at
 * compile time from the field arithmetic. A key setter fills the caller's schedule; the block and
 * CBC functions read the round count back from it, refuse a count they do not know, and pass each
 * block to CryptBlock. The decrypting setters also transform the schedule, so a schedule works
 * only in the direction it was made for. The tables are constant, and everything that changes
 * lives in the caller's schedule, chain and output.
 */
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
    // Shift and add: `a` is doubled once for each bit of `b`, and a bit shifted out of the top is
    // folded back as 0x1b. For 0x80 times 2, the first pass adds nothing and turns `a` into 0x1b,
    // and the second adds it, giving 0x1b.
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
        // Zero has no inverse; the test of `x` skips the search so that `inverse` stays 0, which
        // makes S[0] equal to 0x63.
        for (int y = 1; y < 256 && x; ++y) {
            if (GfMul(uint8_t(x), uint8_t(y)) == 1) {
                inverse = uint8_t(y);
                break;
            }
        }
        uint8_t b = inverse;
        uint8_t s = b;
        // XORs the inverse with its own left rotations by 1 to 4 bits. For x = 1 the inverse is 1,
        // the XOR of 1, 2, 4, 8 and 16 is 0x1f, and the final 0x63 turns that into 0x7c.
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
        // One rotated copy for each byte position lets a round build a column from four look-ups
        // and XORs. For x = 0, s is 0x63, so the entry is 0xc66363a5 unrotated and 0xa5c66363 with
        // rotation 1.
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

// Successive doublings in the field, which is why 0x1b follows 0x80. Ten entries are enough: a
// 4-word key uses indices 0 to 9, an 8-word key 0 to 6.
constexpr std::array<uint8_t, 10> kRcon = {0x01, 0x02, 0x04, 0x08, 0x10,
                                           0x20, 0x40, 0x80, 0x1b, 0x36};

uint32_t SubWord(uint32_t w) {
    return Word(kSBox[w >> 24], kSBox[(w >> 16) & 0xff], kSBox[(w >> 8) & 0xff], kSBox[w & 0xff]);
}

void ExpandKey(const uint8_t* key, int key_words, AESKeySchedule& schedule) {
    // A 4-word key gives 10 rounds and 44 words; an 8-word key gives 14 rounds and 60 words, which
    // fills round_keys exactly.
    const int rounds = key_words + 6;
    const int total = 4 * (rounds + 1);
    uint32_t* w = schedule.round_keys;
    for (int k = 0; k < key_words; ++k) w[k] = LoadBE<uint32_t>(key + 4 * k);
    for (int k = key_words; k < total; ++k) {
        uint32_t temp = w[k - 1];
        // The first word of each key-sized group is rotated, substituted and mixed with a round
        // constant. An 8-word key also substitutes the word halfway through the group; the others
        // are a plain XOR.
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
    // The round count comes from the schedule, so ExpandKey must have run before this.
    const int rounds = schedule.rounds_x16 / 16;
    uint32_t* w = schedule.round_keys;
    // Swaps whole round keys from both ends and keeps the word order inside each. With 10 rounds
    // the pairs start at words 0 and 40, 4 and 36, and so on; the key at word 20 stays in place.
    for (int lo = 0, hi = 4 * rounds; lo < hi; lo += 4, hi -= 4)
        for (int c = 0; c < 4; ++c) std::swap(w[lo + c], w[hi + c]);
    for (int k = 4; k < 4 * rounds; ++k) {
        const uint32_t v = w[k];
        // The kTd tables apply the inverse S-box before mixing. Sending each byte through kSBox
        // first cancels that, so only the inverse column mixing is left.
        w[k] = kTd0[kSBox[v >> 24]] ^ kTd1[kSBox[(v >> 16) & 0xff]] ^ kTd2[kSBox[(v >> 8) & 0xff]] ^
               kTd3[kSBox[v & 0xff]];
    }
}

// Rounds of a usable schedule, or 0.
int RoundsOf(const AESKeySchedule& schedule) {
    // A default-constructed schedule holds 0 here and is refused, as is a value such as 168, which
    // is not a multiple of 16.
    const int rounds = schedule.rounds_x16 / 16;
    return (schedule.rounds_x16 % 16 == 0 && (rounds == 10 || rounds == 12 || rounds == 14))
               ? rounds
               : 0;
}

// One block through the cipher (kForward) or the equivalent inverse cipher. Both take four
// table look-ups a column; the inverse takes its bytes from the columns in the other
// direction (column c + 3 where the cipher takes c + 1, and c + 1 for c + 3).
template <bool kForward>
void CryptBlock(const uint8_t* in, uint8_t* out, const uint32_t* rk, int rounds) {
    constexpr const Table& t0 = kForward ? kTe0 : kTd0;
    constexpr const Table& t1 = kForward ? kTe1 : kTd1;
    constexpr const Table& t2 = kForward ? kTe2 : kTd2;
    constexpr const Table& t3 = kForward ? kTe3 : kTd3;
    constexpr const ByteTable& sbox = kForward ? kSBox : kInvSBox;
    constexpr int kNext = kForward ? 1 : 3;
    constexpr int kPrev = kForward ? 3 : 1;
    uint32_t s[4], t[4];
    // The column loops are unrolled so that the state stays in registers.
#pragma GCC unroll 4
    for (int c = 0; c < 4; ++c) s[c] = LoadBE<uint32_t>(in + 4 * c) ^ rk[c];
    // Runs one round fewer than `rounds`, because the last round has no column mixing and is done
    // separately below.
    for (int r = 1; r < rounds; ++r) {
        rk += 4;
#pragma GCC unroll 4
        // Each new column reads bytes from all four old ones, so the results gather in `t` and
        // replace `s` only when the round is complete.
        for (int c = 0; c < 4; ++c)
            t[c] = t0[s[c] >> 24] ^ t1[(s[(c + kNext) & 3] >> 16) & 0xff] ^
                   t2[(s[(c + 2) & 3] >> 8) & 0xff] ^ t3[s[(c + kPrev) & 3] & 0xff] ^ rk[c];
#pragma GCC unroll 4
        for (int c = 0; c < 4; ++c) s[c] = t[c];
    }
    rk += 4;
#pragma GCC unroll 4
    // Uses the plain S-box instead of the mixing tables. The input was fully loaded into `s` at
    // the start, so writing here is correct even when `out` is `in`.
    for (int c = 0; c < 4; ++c)
        StoreBE<uint32_t>(Word(sbox[s[c] >> 24], sbox[(s[(c + kNext) & 3] >> 16) & 0xff],
                               sbox[(s[(c + 2) & 3] >> 8) & 0xff], sbox[s[(c + kPrev) & 3] & 0xff]) ^
                              rk[c],
                          out + 4 * c);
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
    CryptBlock<true>(in, out, schedule.round_keys, rounds);
    return 0;
}

int AESDecryptBlock(const uint8_t* in, uint8_t* out, const AESKeySchedule& schedule) {
    const int rounds = RoundsOf(schedule);
    if (!rounds) return 1;
    CryptBlock<false>(in, out, schedule.round_keys, rounds);
    return 0;
}

int AESEncryptCBC(const uint8_t* in, uint8_t* out, int32_t length, uint8_t* chain,
                  const AESKeySchedule& schedule) {
    const int rounds = RoundsOf(schedule);
    // Checked before the loop, so a refused call leaves both `out` and `chain` as they were. A
    // length of 0 succeeds and also changes neither.
    if (length < 0 || length % 16 != 0 || !rounds) return 1;
    for (int32_t pos = 0; pos < length; pos += 16) {
        // The chain block doubles as the work buffer: it takes in the plaintext, is encrypted in
        // place, and is then the ciphertext that the next block must be mixed with.
        for (int k = 0; k < 16; ++k) chain[k] ^= in[pos + k];
        CryptBlock<true>(chain, chain, schedule.round_keys, rounds);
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
        // The ciphertext is copied first because `out` may be `in`, and decrypting would then
        // overwrite the block that has to become the next chain value.
        std::memcpy(cipher, in + pos, 16);
        CryptBlock<false>(cipher, out + pos, schedule.round_keys, rounds);
        for (int k = 0; k < 16; ++k) out[pos + k] ^= chain[k];
        std::memcpy(chain, cipher, 16);
    }
    return 0;
}

} // namespace plx::Crypto
