/*
 * Generates the RC4 key stream: RC4SetKey shuffles the 256-byte permutation by the key, and
 * RC4Crypt keeps swapping its entries as it XORs the data.
 */
#include "Common/Crypto/RC4.h"

#include <utility>

namespace plx::Crypto {

void RC4SetKey(RC4State& state, const uint8_t* key, int key_length) {
    for (int k = 0; k < 256; ++k) state.s[k] = uint8_t(k);
    if (key_length <= 0) return;
    uint8_t j = 0;
    int key_pos = 0;
    for (int k = 0; k < 256; ++k) {
        j = uint8_t(j + state.s[k] + key[key_pos]);
        std::swap(state.s[k], state.s[j]);
        // Starts the key again when it runs out, so a short key repeats over all 256 steps.
        if (++key_pos == key_length) key_pos = 0;
    }
}

void RC4Crypt(RC4State& state, const uint8_t* in, uint8_t* out, size_t length) {
    uint8_t i = state.i;
    uint8_t j = state.j;
    uint8_t* s = state.s;
    for (size_t n = 0; n < length; ++n) {
        i = uint8_t(i + 1);
        // Both entries are read before the swap; their sum picks the key stream byte from the
        // updated permutation.
        const uint8_t si = s[i];
        j = uint8_t(j + si);
        const uint8_t sj = s[j];
        s[i] = sj;
        s[j] = si;
        out[n] = in[n] ^ s[uint8_t(si + sj)];
    }
    state.i = i;
    state.j = j;
}

} // namespace plx::Crypto
