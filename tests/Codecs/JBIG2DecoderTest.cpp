/*
 * Runs DecodePage over small segment streams made by the fixture helpers and checks the rows it
 * leaves in the caller's buffer. The caller gives its own row count and bytes per row, and these
 * bound what is written, whatever size the page declares. Data that cannot be decoded is answered
 * with false, not with an exception.
 */
#include "Codecs/JBIG2Decoder.h"

#include <gtest/gtest.h>

#include <vector>

#include "Support/JBIG2Fixture.h"

namespace {

using plx::Platform::JBIG2Decoder;
using plx::test::Concat;
using plx::test::JBIG2MMRRegion;
using plx::test::JBIG2PageInfo;

TEST(JBIG2DecoderTest, DecodesAnMMRGenericRegionPage) {
    const auto data = Concat(JBIG2PageInfo(8, 2), JBIG2MMRRegion());
    // A fill other than zero, so that a byte left alone can be told from one that was cleared.
    std::vector<uint8_t> out(2 * 2, 0xAA);
    ASSERT_TRUE(JBIG2Decoder::DecodePage(data.data(), data.size(), 2, 2, out.data()));
    // Rows of two bytes: the page's byte, then the caller's untouched second byte.
    EXPECT_EQ((std::vector<uint8_t>{0x3C, 0xAA, 0x3C, 0xAA}), out);
}

TEST(JBIG2DecoderTest, PageIsClippedToTheCallersRows) {
    const auto data = Concat(JBIG2PageInfo(8, 2), JBIG2MMRRegion());
    // Room for one row of one byte, while the page has two rows.
    std::vector<uint8_t> out(1, 0);
    ASSERT_TRUE(JBIG2Decoder::DecodePage(data.data(), data.size(), 1, 1, out.data()));
    EXPECT_EQ(0x3C, out[0]);
}

TEST(JBIG2DecoderTest, FailuresAreReported) {
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
    } cases[] = {
        {"no segments", {}},
        {"garbage", std::vector<uint8_t>(40, 0xFF)},
        {"a region without a page", JBIG2MMRRegion()},
        // A page of 2^31 x 2^31 pixels would take 2^59 bytes: the allocator refuses it.
        {"a page beyond the memory cap",
         Concat(JBIG2PageInfo(0x80000000u, 0x80000000u), JBIG2MMRRegion())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> out(4, 0);
        EXPECT_FALSE(JBIG2Decoder::DecodePage(c.data.data(), c.data.size(), 2, 2, out.data()));
    }
}

} // namespace
