/*
 * Checks the RC4 key stream at several offsets, then encryption and decryption of a text, then the
 * state that an empty key leaves. A state is keyed once with RC4SetKey, and each RC4Crypt call
 * then advances it, so the output depends on how many bytes have already gone through. Starting a
 * stream again takes a fresh state, or a used one whose i and j have been cleared before keying.
 */
#include "Common/Crypto/RC4.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Support/Hex.h"

using plx::Crypto::RC4Crypt;
using plx::Crypto::RC4SetKey;
using plx::Crypto::RC4State;
using plx::test::FromHex;
using plx::test::ToHex;

namespace {

// RC4 XORs its key stream into the data, so encrypting zeros in place yields the key stream
// itself.
std::vector<uint8_t> KeyStream(const std::vector<uint8_t>& key, size_t length) {
    RC4State state;
    RC4SetKey(state, key.data(), int(key.size()));
    std::vector<uint8_t> stream(length, 0);
    RC4Crypt(state, stream.data(), stream.data(), stream.size());
    return stream;
}

} // namespace

// Key-stream bytes at several offsets, for a 40-bit and a 128-bit key.
TEST(RC4Test, KeyStreamMatchesPublishedVectors) {
    // The offsets 240 and 256 sit on either side of 256 bytes, where the 8-bit index of RC4 wraps
    // around. 4096 checks that the stream stays right over a longer run.
    const struct {
        const char* key;
        size_t offset;
        const char* stream;
    } cases[] = {
        {"0102030405", 0, "b2396305f03dc027ccc3524a0a1118a8"},
        {"0102030405", 16, "6982944f18fc82d589c403a47a0d0919"},
        {"0102030405", 240, "28cb1132c96ce286421dcaadb8b69eae"},
        {"0102030405", 256, "1cfcf62b03eddb641d77dfcf7f8d8c93"},
        {"0102030405", 4096, "ff25b58995996707e51fbdf08b34d875"},
        {"0102030405060708090a0b0c0d0e0f10", 0, "9ac7cc9a609d1ef7b2932899cde41b97"},
        {"0102030405060708090a0b0c0d0e0f10", 16, "5248c4959014126a6e8a84f11d1a9e1c"},
        {"0102030405060708090a0b0c0d0e0f10", 240, "065902e4b620f6cc36c8589f66432f2b"},
        {"0102030405060708090a0b0c0d0e0f10", 256, "d39d566bc6bce3010768151549f3873f"},
        {"0102030405060708090a0b0c0d0e0f10", 4096, "a36a4c301ae8ac13610ccbc12256cacc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " @" + std::to_string(c.offset));
        // RC4 has no way to seek, so the stream is generated from its start up to the 16 bytes of
        // interest. For offset 240 that makes 256 bytes, of which the last 16 are compared.
        const std::vector<uint8_t> stream = KeyStream(FromHex(c.key), c.offset + 16);
        EXPECT_EQ(c.stream, ToHex(stream.data() + c.offset, 16));
    }
}

TEST(RC4Test, StreamRunsOnAcrossCallsAndRekeyingDecrypts) {
    const std::vector<uint8_t> key = FromHex("0102030405060708");
    const std::string text = "The quick brown fox jumps over the lazy dog, twice over.";
    std::vector<uint8_t> data(text.begin(), text.end());

    RC4State state;
    RC4SetKey(state, key.data(), int(key.size()));
    // Three uneven pieces must continue one key stream.
    RC4Crypt(state, data.data(), data.data(), 5);
    RC4Crypt(state, data.data() + 5, data.data() + 5, 20);
    // The pieces are 5, 20 and 31 bytes of the 56-byte text. If a call restarted the stream, the
    // single decrypting call below would not restore the text after byte 5.
    RC4Crypt(state, data.data() + 25, data.data() + 25, data.size() - 25);
    EXPECT_NE(std::string(data.begin(), data.end()), text);

    // Keying the used state again needs i and j reset first.
    state.i = state.j = 0;
    // The same key gives the same stream, and XORing it a second time cancels the first, so
    // decryption is another RC4Crypt call.
    RC4SetKey(state, key.data(), int(key.size()));
    std::vector<uint8_t> plain(data.size());
    RC4Crypt(state, data.data(), plain.data(), data.size());
    EXPECT_EQ(text, std::string(plain.begin(), plain.end()));
}

TEST(RC4Test, EmptyKeyLeavesIdentityPermutation) {
    RC4State state;
    RC4SetKey(state, nullptr, 0);
    // With no key bytes there is nothing to mix in, so the table has to keep s[k] == k, and the
    // null key pointer must not be read.
    for (int k = 0; k < 256; ++k) ASSERT_EQ(k, state.s[k]);
}
