/*
 * Compares one-shot MD5 digests with known answers, including lengths around the padding limit,
 * and checks that a negative length is refused. Text goes through Md5Hex, which hashes it and
 * returns lower-case hex, while the refusal test calls MD5 directly because it needs to prepare
 * the digest buffer itself.
 */
#include "Common/Crypto/MD5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "Support/Hex.h"

using plx::test::ToHex;

namespace {

// Taking the length from the string rather than from a terminator lets the empty input and inputs
// of any content pass through unchanged.
std::string Md5Hex(const std::string& text) {
    uint8_t digest[16];
    plx::Crypto::MD5(reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()), digest);
    return ToHex(digest, 16);
}

} // namespace

TEST(MD5Test, MatchesPublishedDigests) {
    const struct {
        std::string input;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"1234567890123456789012345678901234567890"
         "1234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(c.digest, Md5Hex(c.input));
    }
}

// The tail spills into a second padding block from 56 bytes on.
TEST(MD5Test, PaddingBoundaries) {
    // Padding adds one marker byte and an 8-byte length. 55 + 9 = 64 still fits one block, while
    // 56 + 9 = 65 needs a second. 119 and 120 repeat the same edge one block later, since 119 = 64
    // + 55.
    const struct {
        size_t length;
        const char* digest;
    } cases[] = {
        {55, "ef1772b6dff9a122358552954ad0df65"},  {56, "3b0c8ac703f828b04c6c197006d17218"},
        {63, "b06521f39153d618550606be297466d5"},  {64, "014842d480b571495a4a0363793f7367"},
        {119, "8a7bd0732ed6a28ce75f6dabc90e1613"}, {120, "5f61c0ccad4cac44c75ff505e1f1e537"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(c.digest, Md5Hex(std::string(c.length, 'a')));
    }
}

TEST(MD5Test, NegativeLengthWritesNothing) {
    uint8_t digest[16];
    // A known fill makes an unwanted write visible. Sixteen bytes of 0xAB must come back as the
    // same 32 hex digits.
    std::fill(std::begin(digest), std::end(digest), uint8_t(0xAB));
    plx::Crypto::MD5(reinterpret_cast<const uint8_t*>("abc"), -1, digest);
    EXPECT_EQ("abababababababababababababababab", ToHex(digest, 16));
}
