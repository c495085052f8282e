/*
 * Compares CryptoFilter with a single RC4 pass over the same input. MakeRC4 builds a new filter,
 * and so a new key stream, for each decoding, which lets one input be decoded repeatedly and the
 * result be decrypted again.
 */
#include "Filters/CryptoFilter.h"

#include <gtest/gtest.h>

#include <string>

#include "Common/Crypto/RC4.h"
#include "Support/DecodeAll.h"
#include "Support/Hex.h"

using plx::Filters::CryptoFilter;
using plx::Filters::Filter;
using plx::test::Bytes;
using plx::test::DecodeAll;
using plx::test::DecodeOptions;

namespace {

const Bytes kKey = plx::test::FromHex("0102030405060708090a0b0c0d0e0f10");

std::unique_ptr<Filter> MakeRC4(std::unique_ptr<Filter> source) {
    return std::make_unique<CryptoFilter>(std::move(source), kKey.data(), int(kKey.size()));
}

} // namespace

// The filter's output equals one RC4 pass over the whole input, however the input
// arrives and however the reader takes it.
TEST(CryptoFilterTest, EqualsOneRC4PassAcrossWindows) {
    Bytes input(3000);
    for (size_t k = 0; k < input.size(); ++k) input[k] = uint8_t(k * 13 + 5);
    Bytes expected = input;
    plx::Crypto::RC4State rc4;
    plx::Crypto::RC4SetKey(rc4, kKey.data(), int(kKey.size()));
    plx::Crypto::RC4Crypt(rc4, expected.data(), expected.data(), expected.size());

    // RC4 output depends on the position in the key stream, so the state must carry over from
    // window to window. The pairs of source window and read step put the boundaries at uneven
    // places in the 3000 bytes.
    const DecodeOptions options[] = {{0, 0}, {7, 0}, {1500, 100}, {0, 1023}};
    for (const DecodeOptions& o : options) {
        SCOPED_TRACE(std::to_string(o.source_window) + "/" + std::to_string(o.read_step));
        EXPECT_EQ(expected, DecodeAll(MakeRC4, input, o));
    }
    // RC4 is its own inverse.
    EXPECT_EQ(input, DecodeAll(MakeRC4, DecodeAll(MakeRC4, input)));
}

TEST(CryptoFilterTest, EmptyInputEndsAtOnceAndStaysEnded) {
    auto filter = MakeRC4(plx::test::MakeSource(""));
    EXPECT_STREQ("CryptoFilter", filter->GetName());
    EXPECT_EQ(0u, filter->Size());
    EXPECT_EQ(0u, filter->Size());
    EXPECT_FALSE(filter->CanSeek());
}
