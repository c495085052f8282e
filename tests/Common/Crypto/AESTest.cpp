/*
 * Runs AES single-block and CBC calls against known answers, then against input they have to
 * refuse. The tests build an encryption and a decryption schedule from one key, pass a block or a
 * 64-byte message through the encrypting call, and feed the result back through the decrypting
 * one. CBC calls also take a 16-byte chaining block that they update in place, so a test reloads
 * it from kIv whenever a new message starts. A return value of 0 means success and 1 means
 * refusal, and a refusal has to leave the output and the chaining block as they were.
 */
#include "Common/Crypto/AES.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Support/Hex.h"

using plx::Crypto::AESDecryptBlock;
using plx::Crypto::AESDecryptCBC;
using plx::Crypto::AESEncryptBlock;
using plx::Crypto::AESEncryptCBC;
using plx::Crypto::AESKeySchedule;
using plx::Crypto::AESSetDecryptKey;
using plx::Crypto::AESSetEncryptKey;
using plx::test::FromHex;
using plx::test::ToHex;

namespace {

// Encryption and decryption schedules for a 16- or 32-byte key.
void MakeSchedules(const std::vector<uint8_t>& key, AESKeySchedule& enc, AESKeySchedule& dec) {
    // The key length picks the overload through the fixed span extent, so the size has to be
    // settled at run time before a span of 16 or 32 is formed.
    if (key.size() == 16) {
        AESSetEncryptKey(std::span<const uint8_t, 16>(key.data(), 16), enc);
        AESSetDecryptKey(std::span<const uint8_t, 16>(key.data(), 16), dec);
    } else {
        // ASSERT_EQ returns from this helper alone, which is why the helper returns void. The
        // calling test would carry on with schedules that were not filled in.
        ASSERT_EQ(32u, key.size());
        AESSetEncryptKey(std::span<const uint8_t, 32>(key.data(), 32), enc);
        AESSetDecryptKey(std::span<const uint8_t, 32>(key.data(), 32), dec);
    }
}

const char* const kKey128 = "2b7e151628aed2a6abf7158809cf4f3c";
const char* const kKey256 = "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4";
const char* const kIv = "000102030405060708090a0b0c0d0e0f";
// 128 hex digits make 64 bytes, which is four AES blocks. The lengths 64, 32 and 48 used in the
// CBC tests follow from this.
const char* const kPlain = "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                           "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";

} // namespace

TEST(AESTest, BlockCipherMatchesFips197Examples) {
    const struct {
        const char* key;
        const char* cipher;
        // Round count times 16, the size of one round key: 10 rounds for a 128-bit key give 160,
        // and 14 rounds for a 256-bit key give 224.
        int rounds_x16;
    } cases[] = {
        {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a", 160},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
         "8ea2b7ca516745bfeafc49904b496089", 224},
    };
    const std::vector<uint8_t> plain = FromHex("00112233445566778899aabbccddeeff");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        AESKeySchedule enc, dec;
        MakeSchedules(FromHex(c.key), enc, dec);
        EXPECT_EQ(c.rounds_x16, enc.rounds_x16);
        EXPECT_EQ(c.rounds_x16, dec.rounds_x16);
        uint8_t block[16];
        ASSERT_EQ(0, AESEncryptBlock(plain.data(), block, enc));
        EXPECT_EQ(c.cipher, ToHex(block, 16));
        // The block is both source and destination, so the ciphertext has to be compared before
        // this call overwrites it.
        ASSERT_EQ(0, AESDecryptBlock(block, block, dec)); // in place
        EXPECT_EQ(ToHex(plain), ToHex(block, 16));
    }
}

// A schedule stores its round count next to the round keys, and the block and CBC calls have to
// check it before use. The key material here is valid, so the altered count is the sole reason for
// refusal.
TEST(AESTest, BlockFunctionsRefuseAnUnusableRoundCount) {
    AESKeySchedule schedule;
    const std::vector<uint8_t> key(16, 7);
    AESSetEncryptKey(std::span<const uint8_t, 16>(key.data(), 16), schedule);
    uint8_t in[16] = {}, out[16] = {};
    // Divided by 16 these are 0, 9, 11 and 15 rounds, plus 161, which is not a multiple of 16. AES
    // uses 10, 12 or 14 rounds. All the values fit in the uint8_t field, so the cast below doesn't
    // change them.
    for (const int bad : {0, 144, 161, 176, 240}) {
        SCOPED_TRACE(bad);
        schedule.rounds_x16 = uint8_t(bad);
        EXPECT_EQ(1, AESEncryptBlock(in, out, schedule));
        EXPECT_EQ(1, AESDecryptBlock(in, out, schedule));
        uint8_t chain[16] = {};
        EXPECT_EQ(1, AESEncryptCBC(in, out, 16, chain, schedule));
    }
    // Checked once after the loop: out started as zeros and is shared by all the calls, so a write
    // by one of them would show up here as a nonzero digit.
    EXPECT_EQ(std::string(32, '0'), ToHex(out, 16));
}

TEST(AESTest, CbcMatchesPublishedVectorsInBothDirections) {
    for (const char* key : {kKey128, kKey256}) {
        SCOPED_TRACE(key);
        // This compares pointers, not text. It works because the loop variable holds the very
        // pointers kKey128 and kKey256.
        const char* expected =
            key == kKey128 ? "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
                             "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"
                           : "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
                             "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b";
        AESKeySchedule enc, dec;
        MakeSchedules(FromHex(key), enc, dec);
        const std::vector<uint8_t> plain = FromHex(kPlain);
        std::vector<uint8_t> cipher(plain.size());
        std::vector<uint8_t> chain = FromHex(kIv);
        ASSERT_EQ(0, AESEncryptCBC(plain.data(), cipher.data(), 64, chain.data(), enc));
        EXPECT_EQ(expected, ToHex(cipher));
        // After encryption the chaining block equals the last ciphertext block, bytes 48 to 63 of
        // 64. That is what lets a later call continue the stream.
        EXPECT_EQ(ToHex(cipher.data() + 48, 16), ToHex(chain));

        std::vector<uint8_t> data = cipher;
        // Encryption has advanced the chaining block, so decryption needs the initial value again.
        // Without it the first plaintext block would come out wrong.
        chain = FromHex(kIv);
        ASSERT_EQ(0, AESDecryptCBC(data.data(), data.data(), 64, chain.data(), dec)); // in place
        EXPECT_EQ(kPlain, ToHex(data));
        // Decrypting in place has overwritten data, so the expected chaining value comes from the
        // untouched cipher copy. It is again the last ciphertext block, not the last plaintext
        // block.
        EXPECT_EQ(ToHex(cipher.data() + 48, 16), ToHex(chain));
    }
}

// Consecutive calls continue one CBC stream, since the chaining block carries over.
TEST(AESTest, CbcSplitCallsEqualOneCall) {
    AESKeySchedule enc, dec;
    MakeSchedules(FromHex(kKey256), enc, dec);
    const std::vector<uint8_t> plain = FromHex(kPlain);

    std::vector<uint8_t> whole(64), split(64);
    std::vector<uint8_t> chain = FromHex(kIv);
    AESEncryptCBC(plain.data(), whole.data(), 64, chain.data(), enc);
    chain = FromHex(kIv);
    AESEncryptCBC(plain.data(), split.data(), 32, chain.data(), enc);
    // The chaining block is deliberately not reloaded here: it holds the second ciphertext block,
    // which the third plaintext block must be combined with.
    AESEncryptCBC(plain.data() + 32, split.data() + 32, 32, chain.data(), enc);
    EXPECT_EQ(ToHex(whole), ToHex(split));

    std::vector<uint8_t> back(64);
    chain = FromHex(kIv);
    AESDecryptCBC(split.data(), back.data(), 32, chain.data(), dec);
    AESDecryptCBC(split.data() + 32, back.data() + 32, 32, chain.data(), dec);
    EXPECT_EQ(kPlain, ToHex(back));
}

TEST(AESTest, CbcRefusesPartialBlocksWithoutTouchingAnything) {
    AESKeySchedule enc, dec;
    MakeSchedules(FromHex(kKey128), enc, dec);
    const std::vector<uint8_t> plain = FromHex(kPlain);
    // -16 is a multiple of the block size, so a remainder test alone would let it through. The
    // sign has to be checked as well.
    for (const int32_t length : {15, 17, 63, -16, -1}) {
        SCOPED_TRACE(length);
        std::vector<uint8_t> out(64, 0x5A);
        std::vector<uint8_t> chain = FromHex(kIv);
        EXPECT_EQ(1, AESEncryptCBC(plain.data(), out.data(), length, chain.data(), enc));
        EXPECT_EQ(1, AESDecryptCBC(plain.data(), out.data(), length, chain.data(), dec));
        EXPECT_EQ(std::vector<uint8_t>(64, 0x5A), out);
        EXPECT_EQ(kIv, ToHex(chain));
    }
    std::vector<uint8_t> chain = FromHex(kIv);
    // Zero bytes is a valid length: the call succeeds even with a null output pointer and leaves
    // the chaining block at its initial value.
    EXPECT_EQ(0, AESEncryptCBC(plain.data(), nullptr, 0, chain.data(), enc));
    EXPECT_EQ(kIv, ToHex(chain));
}
