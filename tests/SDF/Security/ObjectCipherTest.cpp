/*
 * Checks AES string encryption, decryption of input with a bad pad or length, and the sizes of
 * per-object keys. RawCBC encrypts without padding, so a test can choose the final plaintext byte
 * that AESDecryptString reads as the pad length. The AES tests share one key array, whose first 16
 * bytes serve as the short key.
 */
#include "SDF/Security/ObjectCipher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <vector>

#include "Common/Crypto/AES.h"
#include "Support/Hex.h"

namespace plx::SDF {
namespace {

const uint8_t kKey[32] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                          17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};

// An IV followed by the CBC encryption of `plain` (a multiple of 16, no pad added).
std::vector<uint8_t> RawCBC(const std::vector<uint8_t>& plain, int key_len) {
    Crypto::AESKeySchedule ks;
    if (key_len == 16)
        Crypto::AESSetEncryptKey(std::span<const uint8_t, 16>(kKey, 16), ks);
    else
        Crypto::AESSetEncryptKey(std::span<const uint8_t, 32>(kKey, 32), ks);
    // The first 16 bytes stay 0x5A and act as the IV; the ciphertext overwrites the rest.
    std::vector<uint8_t> out(16 + plain.size(), 0x5A);
    // The cipher gets a copy of the IV, so the call cannot change the one stored in the output.
    uint8_t chain[16];
    std::memcpy(chain, out.data(), 16);
    Crypto::AESEncryptCBC(plain.data(), out.data() + 16, static_cast<int32_t>(plain.size()), chain,
                          ks);
    return out;
}

TEST(ObjectCipherTest, AESStringsRoundTripAndPadding) {
    for (int key_len : {16, 32}) {
        SCOPED_TRACE(key_len);
        std::vector<uint8_t> empty;
        AESEncryptString(empty, kKey, key_len);
        EXPECT_EQ(empty.size(), 32u); // IV and one block of sixteen 16s
        AESDecryptString(empty, kKey, key_len);
        EXPECT_TRUE(empty.empty());

        // 37 bytes take a pad of 11 to reach 48, and the IV makes 64.
        std::vector<uint8_t> text(37, 'q');
        auto enc = text;
        AESEncryptString(enc, kKey, key_len);
        EXPECT_EQ(enc.size(), 64u);
        AESDecryptString(enc, kKey, key_len);
        EXPECT_EQ(enc, text);
    }
}

TEST(ObjectCipherTest, AESDecryptionKeepsWhatIsNotValidCiphertext) {
    struct Case {
        const char* name;
        std::vector<uint8_t> plain; // what gets encrypted without padding
        size_t expected;            // decrypted length
    };
    std::vector<uint8_t> pad16(32, 'x');
    std::fill(pad16.begin() + 16, pad16.end(), 16);
    std::vector<uint8_t> zero_last(32, 'y');
    zero_last.back() = 0;
    // A pad length runs from 1 to 16, so 17 is taken as data and the block stays whole.
    std::vector<uint8_t> big_last(16, 'z');
    big_last.back() = 17;
    const Case cases[] = {
        {"pad of 16 over 48 bytes", pad16, 16},
        {"last byte 0 keeps all", zero_last, 32},
        {"last byte 17 keeps all", big_last, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bytes = RawCBC(c.plain, 32);
        AESDecryptString(bytes, kKey, 32);
        EXPECT_EQ(bytes.size(), c.expected);
    }
    // 16 bytes are an IV with no ciphertext; 17 and 31 leave an incomplete block after it.
    for (size_t len : {16u, 17u, 31u}) {
        std::vector<uint8_t> bytes(len, 7);
        const auto copy = bytes;
        AESDecryptString(bytes, kKey, 16);
        EXPECT_EQ(bytes, copy) << len;
    }
}

TEST(ObjectCipherTest, ObjectKeyLengths) {
    uint8_t key[16];
    // The key grows by 5 bytes up to a limit of 16: 5 gives 10, while 16 would give 21 and is cut.
    EXPECT_EQ(MakeObjectKey(kKey, 5, 7, 0, false, key), 10);
    EXPECT_EQ(MakeObjectKey(kKey, 16, 7, 0, false, key), 16);
    EXPECT_EQ(MakeObjectKey(kKey, 512, 7, 0, false, key), 16); // clamped, no overread
    EXPECT_EQ(MakeObjectKey(kKey, 5, 7, 0, true, key), 16);
}

} // namespace
} // namespace plx::SDF
