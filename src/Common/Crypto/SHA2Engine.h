#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Common/Crypto/ByteOrder.h"

namespace plx::Crypto {

// The block machinery that SHA-256 and SHA-512 (with SHA-384) share: message schedule,
// compression rounds, buffering of an unfinished block and the final padding. They differ
// only in their word size, round constants and rotation amounts, which `Params` gives as
// compile-time constants so that each instantiation compiles to its own straight rounds:
//   Word; kRounds; kRound (kRounds words);
//   kSigma0[3], kSigma1[3]: the schedule's two rotations and shift;
//   kSum0[3], kSum1[3]: the rounds' three rotations.
// `Context` holds `buffer` (one block), `state` (eight words) and `length` (bytes so far).
template <class Params>
struct SHA2Engine {
    using Word = typename Params::Word;
    static constexpr size_t kWordBits = 8 * sizeof(Word);
    static constexpr size_t kBlockSize = 16 * sizeof(Word);
    // The bit count at the end of the padding takes two words.
    static constexpr size_t kLengthAt = kBlockSize - 2 * sizeof(Word);

    static void Transform(const uint8_t* block, Word* state) {
        constexpr auto& s0 = Params::kSigma0;
        constexpr auto& s1 = Params::kSigma1;
        constexpr auto& e0 = Params::kSum0;
        constexpr auto& e1 = Params::kSum1;
        Word w[Params::kRounds];
        for (int t = 0; t < 16; ++t) w[t] = LoadBE<Word>(block + sizeof(Word) * t);
        for (int t = 16; t < Params::kRounds; ++t) {
            const Word x = w[t - 15], y = w[t - 2];
            const Word sigma0 = std::rotr(x, s0[0]) ^ std::rotr(x, s0[1]) ^ (x >> s0[2]);
            const Word sigma1 = std::rotr(y, s1[0]) ^ std::rotr(y, s1[1]) ^ (y >> s1[2]);
            w[t] = w[t - 16] + sigma0 + w[t - 7] + sigma1;
        }
        Word a = state[0], b = state[1], c = state[2], d = state[3];
        Word e = state[4], f = state[5], g = state[6], h = state[7];
        for (int t = 0; t < Params::kRounds; ++t) {
            const Word sum1 = std::rotr(e, e1[0]) ^ std::rotr(e, e1[1]) ^ std::rotr(e, e1[2]);
            const Word choice = (e & f) ^ (~e & g);
            const Word t1 = h + sum1 + choice + Params::kRound[t] + w[t];
            const Word sum0 = std::rotr(a, e0[0]) ^ std::rotr(a, e0[1]) ^ std::rotr(a, e0[2]);
            const Word majority = (a & b) ^ (a & c) ^ (b & c);
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + sum0 + majority;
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

    template <class Context>
    static void Init(Context& context, const Word (&initial)[8]) {
        std::memset(context.buffer, 0, sizeof context.buffer);
        std::memcpy(context.state, initial, sizeof context.state);
        context.length = 0;
    }

    template <class Context>
    static void Update(Context& context, const uint8_t* data, size_t length) {
        size_t used = size_t(context.length % kBlockSize);
        context.length += length;
        if (used) {
            const size_t take = length < kBlockSize - used ? length : kBlockSize - used;
            std::memcpy(context.buffer + used, data, take);
            data += take;
            length -= take;
            used += take;
            if (used < kBlockSize) return;
            Transform(context.buffer, context.state);
        }
        for (; length >= kBlockSize; data += kBlockSize, length -= kBlockSize)
            Transform(data, context.state);
        if (length) std::memcpy(context.buffer, data, length);
    }

    // Pads, compresses the last block(s) and writes the first `words` state words.
    template <class Context>
    static void Final(Context& context, uint8_t* out, int words) {
        size_t used = size_t(context.length % kBlockSize);
        context.buffer[used++] = 0x80;
        if (used > kLengthAt) {
            std::memset(context.buffer + used, 0, kBlockSize - used);
            Transform(context.buffer, context.state);
            used = 0;
        }
        std::memset(context.buffer + used, 0, kLengthAt - used);
        // The bit count (the byte count times 8) as two words; the byte count is 64 bits.
        StoreBE<Word>(Word(context.length >> (kWordBits - 3)), context.buffer + kLengthAt);
        StoreBE<Word>(Word(context.length << 3), context.buffer + kLengthAt + sizeof(Word));
        Transform(context.buffer, context.state);
        for (int k = 0; k < words; ++k) StoreBE<Word>(context.state[k], out + sizeof(Word) * k);
    }
};

} // namespace plx::Crypto
