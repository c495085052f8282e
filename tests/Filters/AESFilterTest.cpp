#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <string>

#include "Common/Crypto/AES.h"
#include "Filters/AESDecryptFilter.h"
#include "Filters/AESEncryptFilter.h"
#include "Support/DecodeAll.h"
#include "Support/Hex.h"
#include "Support/Raises.h"

using plx::Filters::AESDecryptFilter;
using plx::Filters::AESEncryptFilter;
using plx::Filters::Filter;
using plx::test::Bytes;
using plx::test::DecodeAll;
using plx::test::DecodeOptions;
using plx::test::FromHex;

namespace {

const Bytes kKey128 = FromHex("2b7e151628aed2a6abf7158809cf4f3c");
const Bytes kKey256 = FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
const Bytes kIv = FromHex("000102030405060708090a0b0c0d0e0f");

plx::test::ChainFactory Decryptor(const Bytes& key) {
    return [&key](std::unique_ptr<Filter> source) {
        return std::make_unique<AESDecryptFilter>(std::move(source), key.data(), int(key.size()));
    };
}

plx::test::ChainFactory Encryptor(const Bytes& key) {
    return [&key](std::unique_ptr<Filter> source) {
        return std::make_unique<AESEncryptFilter>(std::move(source), key.data(), int(key.size()));
    };
}

// The vector, then the CBC encryption of `plain` followed by `pad` bytes of value `pad_value`.
Bytes Encrypt(const Bytes& key, const Bytes& plain, size_t pad, uint8_t pad_value) {
    Bytes body = plain;
    body.insert(body.end(), pad, pad_value);
    plx::Crypto::AESKeySchedule schedule;
    if (key.size() == 16)
        plx::Crypto::AESSetEncryptKey(std::span<const uint8_t, 16>(key.data(), 16), schedule);
    else
        plx::Crypto::AESSetEncryptKey(std::span<const uint8_t, 32>(key.data(), 32), schedule);
    Bytes chain = kIv;
    EXPECT_EQ(0, plx::Crypto::AESEncryptCBC(body.data(), body.data(), int32_t(body.size()),
                                            chain.data(), schedule));
    Bytes out = kIv;
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// A correctly padded stream.
Bytes Encrypt(const Bytes& key, const Bytes& plain) {
    const size_t pad = 16 - plain.size() % 16;
    return Encrypt(key, plain, pad, uint8_t(pad));
}

Bytes Pattern(size_t size) {
    Bytes bytes(size);
    for (size_t k = 0; k < size; ++k) bytes[k] = uint8_t(k * 7 + 3);
    return bytes;
}

// The sizes of the windows the filter delivers, read whole.
std::vector<size_t> WindowSizes(Filter& filter) {
    std::vector<size_t> sizes;
    while (size_t n = filter.Size()) {
        sizes.push_back(n);
        filter.Consume(n);
    }
    return sizes;
}

} // namespace

TEST(AESFilterTest, DecryptsPaddedStreamsOfEveryShape) {
    const DecodeOptions options[] = {{0, 0}, {5, 0}, {1000, 333}};
    for (const Bytes* key : {&kKey128, &kKey256}) {
        for (size_t size : {0, 1, 15, 16, 17, 1007, 1008, 1009, 2032, 5000}) {
            const Bytes plain = Pattern(size);
            const Bytes stream = Encrypt(*key, plain);
            for (const DecodeOptions& o : options) {
                SCOPED_TRACE(std::to_string(key->size()) + " key, " + std::to_string(size) +
                             " bytes, window " + std::to_string(o.source_window));
                EXPECT_EQ(plain, DecodeAll(Decryptor(*key), stream, o));
            }
        }
    }
}

// A full window holds its last block back until the next one shows where the data ends.
TEST(AESFilterTest, HoldsBackTheLastBlockOfAFullWindow) {
    const Bytes stream = Encrypt(kKey128, Pattern(2032 - 5), 5, 5);
    ASSERT_EQ(16u + 2032u, stream.size());
    auto filter = Decryptor(kKey128)(plx::test::MakeSource(plx::test::AsText(stream)));
    EXPECT_STREQ("AESDecryptFilter", filter->GetName());
    EXPECT_EQ((std::vector<size_t>{1008, 1024 - 5}), WindowSizes(*filter));
    EXPECT_EQ(0u, filter->Size());
}

TEST(AESFilterTest, OneBlockOfPadDecryptsToNothing) {
    const Bytes stream = Encrypt(kKey256, {}, 16, 16);
    ASSERT_EQ(32u, stream.size());
    EXPECT_TRUE(DecodeAll(Decryptor(kKey256), stream).empty());
}

// Damaged streams keep what decrypts: a last block without a valid pad is kept whole (its
// pad block cut off, or its pad damaged), and a part of a block at the end is dropped (the
// stream cut short, or read past its end).
TEST(AESFilterTest, DamagedStreamsKeepWhatDecrypts) {
    const auto join = [](Bytes a, const Bytes& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const auto head = [](const Bytes& b, size_t n) {
        return Bytes(b.begin(), b.begin() + ptrdiff_t(n));
    };
    // Bytes 1471 and 1487, which end the blocks before the last two, are no pad lengths.
    const Bytes plain = Pattern(1500);
    const Bytes good = Encrypt(kKey128, plain);
    const Bytes small = Pattern(40);
    const Bytes good_small = Encrypt(kKey128, small);
    const struct {
        const char* name;
        Bytes stream;
        Bytes expected;
    } cases[] = {
        {"shorter than the vector", head(good, 15), {}},
        {"vector only", head(good, 16), {}},
        {"pad length above 16", Encrypt(kKey128, plain, 4, 17), join(plain, Bytes(4, 17))},
        {"pad length far too big", Encrypt(kKey128, plain, 4, 0xAB), join(plain, Bytes(4, 0xAB))},
        // The last byte is a pad length the bytes before it do not repeat.
        {"pad bytes that differ", Encrypt(kKey128, Pattern(15), 1, 3), join(Pattern(15), {3})},
        // A pad length of 0 strips nothing.
        {"zero pad length", Encrypt(kKey128, Pattern(15), 1, 0), join(Pattern(15), {0})},
        {"pad block cut off", head(good, good.size() - 16), head(plain, 1488)},
        {"cut inside the pad block", head(good, good.size() - 1), head(plain, 1488)},
        {"cut inside the block before it", head(good, good.size() - 17), head(plain, 1472)},
        {"cut inside a short stream's pad block", head(good_small, good_small.size() - 7),
         head(small, 32)},
        {"read a byte past its end", join(good, {'\n'}), plain},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const DecodeOptions& o : {DecodeOptions{0, 0}, DecodeOptions{5, 0}})
            EXPECT_EQ(c.expected, DecodeAll(Decryptor(kKey128), c.stream, o));
    }
}

TEST(AESFilterTest, EncryptsWithVectorAndPadInWholeWindows) {
    auto filter = Encryptor(kKey128)(plx::test::MakeSource(plx::test::AsText(Pattern(992))));
    EXPECT_STREQ("AESEncryptFilter", filter->GetName());
    EXPECT_EQ((std::vector<size_t>{16 + 992 + 16}), WindowSizes(*filter));

    filter = Encryptor(kKey128)(plx::test::MakeSource(plx::test::AsText(Pattern(993))));
    EXPECT_EQ((std::vector<size_t>{16 + 992, 16}), WindowSizes(*filter));

    // An empty input still gives the vector and one block of pad.
    EXPECT_EQ(32u, DecodeAll(Encryptor(kKey256), Bytes{}).size());
}

TEST(AESFilterTest, EncryptThenDecryptReturnsTheInput) {
    for (const Bytes* key : {&kKey128, &kKey256}) {
        for (size_t size : {0, 1, 16, 991, 992, 993, 1008, 2000, 4096}) {
            SCOPED_TRACE(std::to_string(key->size()) + " key, " + std::to_string(size));
            const Bytes plain = Pattern(size);
            const Bytes cipher = DecodeAll(Encryptor(*key), plain, {7, 0});
            EXPECT_EQ(16 + (size / 16 + 1) * 16, cipher.size());
            EXPECT_EQ(plain, DecodeAll(Decryptor(*key), cipher, {0, 100}));
        }
    }
}

TEST(AESFilterTest, EveryEncryptionDrawsAFreshVector) {
    const Bytes plain = Pattern(100);
    const Bytes a = DecodeAll(Encryptor(kKey128), plain);
    const Bytes b = DecodeAll(Encryptor(kKey128), plain);
    EXPECT_NE(Bytes(a.begin(), a.begin() + 16), Bytes(b.begin(), b.begin() + 16));
}

// The pad depends on the bytes this filter read, not on a count the source carried before.
TEST(AESFilterTest, PadIgnoresTheSourcesEarlierCount) {
    const Bytes plain = Pattern(37);
    auto source = plx::test::MakeSource(plx::test::AsText(plain));
    source->SetCount(5);
    auto filter = Encryptor(kKey128)(std::move(source));
    const Bytes cipher = plx::test::ReadToEnd(*filter);
    EXPECT_EQ(16u + 48u, cipher.size());
    EXPECT_EQ(plain, DecodeAll(Decryptor(kKey128), cipher));
}

TEST(AESFilterTest, RefusesKeysOtherThan128Or256Bits) {
    const Bytes key(24, 1);
    for (int length : {0, 14, 24}) {
        SCOPED_TRACE(length);
        EXPECT_RAISES(
            AESDecryptFilter(plx::test::MakeSource("0123456789abcdef"), key.data(), length),
            "key_length == 16 || key_length == 32",
            "Unsupported AES key length " + std::to_string(length));
        EXPECT_RAISES(AESEncryptFilter(plx::test::MakeSource(""), key.data(), length),
                      "key_length == 16 || key_length == 32",
                      "Unsupported AES key length " + std::to_string(length));
    }
}
