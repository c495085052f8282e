/*
 * Checks SHA-256, SHA-384 and SHA-512 against known digests, at the padding limits, and with input
 * fed in pieces. Every test goes through Digest, which runs the init, update and final calls in
 * that order and returns hex text. SHA-384 and SHA-512 share a context type and its update and
 * final calls; they differ in the init call and in how many words of the result are written. The
 * piecewise test compares the code with itself, so it relies on the other tests for the
 * correctness of the whole digest.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/Crypto/SHA256.h"
#include "Common/Crypto/SHA512.h"
#include "Support/Hex.h"

using namespace plx::Crypto;
using plx::test::ToHex;

namespace {

enum class Algo { e_sha256, e_sha384, e_sha512 };

// Digest of `data`, appended in pieces of `piece` bytes (0: all at once).
std::string Digest(Algo algo, const std::string& data, size_t piece = 0) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
    // The extra 1 keeps the step above zero for empty data and still covers everything in one
    // pass. "abc" gives step 4, a single update of min(4, 3) = 3 bytes, and then pos = 4 ends the
    // loop. Empty data makes no update call at all, so the final call works on a freshly
    // initialised context.
    const size_t step = piece ? piece : data.size() + 1;
    // 64 bytes hold the longest result, that of SHA-512. The shorter digests leave the rest unset,
    // so the hex conversion must be given the exact length.
    uint8_t out[64];
    if (algo == Algo::e_sha256) {
        SHA256Context context;
        SHA256Init(context);
        for (size_t pos = 0; pos < data.size(); pos += step)
            SHA256Update(context, bytes + pos, std::min(step, data.size() - pos));
        SHA256Final(context, out);
        return ToHex(out, 32);
    }
    SHA512Context context;
    // The algorithm is chosen by the initial hash values alone. Using the wrong init call would
    // still produce a digest of the right length, but a different one.
    algo == Algo::e_sha384 ? SHA384Init(context) : SHA512Init(context);
    for (size_t pos = 0; pos < data.size(); pos += step)
        SHA512Update(context, bytes + pos, std::min(step, data.size() - pos));
    // The result is counted in 64-bit words: 6 words are 48 bytes for SHA-384, and 8 words are 64
    // bytes for SHA-512.
    const int words = algo == Algo::e_sha384 ? 6 : 8;
    SHA512Final(context, out, words);
    return ToHex(out, size_t(8 * words));
}

// 56 characters: with the marker byte and the 8-byte length that makes 65, one more than a 64-byte
// block, so padding forces a second block.
const std::string kTwoBlock256 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
// 112 characters: the 128-byte block hashes use a 16-byte length field, and 112 + 1 + 16 = 129
// spills into a second block.
const std::string kTwoBlock512 = "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmn"
                                 "hijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu";

struct Case {
    Algo algo;
    std::string input;
    const char* digest;
};

} // namespace

TEST(SHA2Test, MatchesPublishedExamples) {
    const Case cases[] = {
        {Algo::e_sha256, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {Algo::e_sha256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {Algo::e_sha256, kTwoBlock256,
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {Algo::e_sha384, "abc",
         "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed"
         "8086072ba1e7cc2358baeca134c825a7"},
        {Algo::e_sha384, kTwoBlock512,
         "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712"
         "fcc7c71a557e2db966c3e9fa91746039"},
        {Algo::e_sha512, "",
         "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
         "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"},
        {Algo::e_sha512, "abc",
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
         "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
        {Algo::e_sha512, kTwoBlock512,
         "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018"
         "501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.algo)) + ": " + c.input);
        EXPECT_EQ(c.digest, Digest(c.algo, c.input));
    }
}

// Inputs of 'a' whose lengths sit at the padding boundaries of both block sizes.
TEST(SHA2Test, PaddingBoundaries) {
    // For SHA-256 the edge lies between 55 and 56 bytes, for SHA-384 and SHA-512 between 111 and
    // 112, because 111 + 1 + 16 = 128 just fills a block. Some lengths belonging to one block size
    // are also run on the other, where they are ordinary lengths. 64 and 128 are full blocks,
    // after which the padding starts a new one.
    const struct {
        Algo algo;
        size_t length;
        const char* digest;
    } cases[] = {
        {Algo::e_sha256, 55, "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {Algo::e_sha256, 56, "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {Algo::e_sha256, 64, "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {Algo::e_sha256, 111, "6374f73208854473827f6f6a3f43b1f53eaa3b82c21c1a6d69a2110b2a79baad"},
        {Algo::e_sha256, 112, "f54353008a2553262ecdc4a34749563ba0950e8b0fc8652780b0a614b99683c1"},
        {Algo::e_sha256, 128, "6836cf13bac400e9105071cd6af47084dfacad4e5e302c94bfed24e013afb73e"},
        {Algo::e_sha384, 111,
         "3c37955051cb5c3026f94d551d5b5e2ac38d572ae4e07172085fed81f8466b8f"
         "90dc23a8ffcdea0b8d8e58e8fdacc80a"},
        {Algo::e_sha384, 112,
         "187d4e07cb306103c69967bf544d0dfbe9042577599c73c330abc0cb64c61236"
         "d5ed565ee19119d8c31779a38f791fcd"},
        {Algo::e_sha384, 128,
         "edb12730a366098b3b2beac75a3bef1b0969b15c48e2163c23d96994f8d1bef7"
         "60c7e27f3c464d3829f56c0d53808b0b"},
        {Algo::e_sha512, 55,
         "b0220c772cbf6c1822e2cb38a437d0e1d58772417a4bbb21c961364f8b6143e0"
         "5aa6316dca8d1d7b19e16448419076395f6086cb55101fbd6d5497b148e1745f"},
        {Algo::e_sha512, 56,
         "962b64aae357d2a4fee3ded8b539bdc9d325081822b0bfc55583133aab44f18b"
         "afe11d72a7ae16c79ce2ba620ae2242d5144809161945f1367f41b3972e26e04"},
        {Algo::e_sha512, 111,
         "fa9121c7b32b9e01733d034cfc78cbf67f926c7ed83e82200ef86818196921760"
         "b4beff48404df811b953828274461673c68d04e297b0eb7b2b4d60fc6b566a2"},
        {Algo::e_sha512, 112,
         "c01d080efd492776a1c43bd23dd99d0a2e626d481e16782e75d54c2503b5dc32"
         "bd05f0f1ba33e568b88fd2d970929b719ecbb152f58f130a407c8830604b70ca"},
        {Algo::e_sha512, 128,
         "b73d1929aa615934e61a871596b3f3b33359f42b8175602e89f7e06e5f658a24"
         "3667807ed300314b95cacdd579f3e33abdfbe351909519a846d465c59582f321"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.algo)) + " x" + std::to_string(c.length));
        EXPECT_EQ(c.digest, Digest(c.algo, std::string(c.length, 'a')));
    }
}

// Appending in pieces that straddle block edges gives the digest of one append.
TEST(SHA2Test, PiecewiseAppendEqualsOneAppend) {
    std::string data;
    // The factor 31 is odd, so the low byte takes all 256 values before it repeats. Bytes that are
    // lost, doubled or swapped inside a block therefore change the digest, which a run of equal
    // letters might hide.
    for (int k = 0; k < 1000; ++k) data.push_back(char(k * 31 + 7));
    for (Algo algo : {Algo::e_sha256, Algo::e_sha384, Algo::e_sha512}) {
        const std::string whole = Digest(algo, data);
        // The sizes lie just below, on and just above 64 and 128, so partly filled buffers are
        // topped up at changing positions. With pieces of 63, for instance, the second append
        // completes a 64-byte block with 1 byte and carries 62 over. 500 spans several blocks in
        // one call.
        for (size_t piece : {1, 3, 63, 64, 65, 127, 128, 129, 500}) {
            SCOPED_TRACE(std::to_string(int(algo)) + " piece " + std::to_string(piece));
            EXPECT_EQ(whole, Digest(algo, data, piece));
        }
    }
}
