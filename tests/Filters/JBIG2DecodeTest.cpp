/*
 * Tests the decoding of embedded JBIG2 pages to packed one-bit rows. Jbig2 makes a factory that
 * builds a decoder of given size, with an optional second source for global segments. Work is done
 * on the first Size call, in Process, and so are the failures.
 */
#include "Filters/JBIG2Decode.h"

#include <gtest/gtest.h>

#include "Support/DecodeAll.h"
#include "Support/JBIG2Fixture.h"
#include "Support/Raises.h"

namespace {

using plx::Filters::JBIG2Decode;
using plx::test::Bytes;
using plx::test::Concat;
using plx::test::JBIG2MMRRegion;
using plx::test::JBIG2PageInfo;

constexpr const char* kError = "An error occurred while decoding JBIG2 stream";

plx::test::ChainFactory Jbig2(uint32_t width, uint32_t height, Bytes globals = {}) {
    // Captured by value, so the factory owns its copy of the globals and can build more than one
    // chain.
    return [=](std::unique_ptr<plx::Filters::Filter> src) {
        std::unique_ptr<plx::Filters::Filter> g;
        if (!globals.empty()) g = plx::test::MakeSource(plx::test::AsText(globals), 5);
        return std::make_unique<JBIG2Decode>(std::move(src), std::move(g), width, height);
    };
}

TEST(JBIG2DecodeTest, DecodesThePageInOneWindow) {
    // 0xC3 is 11000011, so the four middle pixels of each row are black. At width 16 a row takes
    // two bytes, and the undecoded second byte is 0xFF.
    const Bytes page = Concat(JBIG2PageInfo(8, 2), JBIG2MMRRegion());
    // The bitmap's black pixels come out as 0 bits.
    EXPECT_EQ((Bytes{0xC3, 0xC3}), plx::test::DecodeAll(Jbig2(8, 2), page, {3, 0}));
    // A page larger than the segments describe stays white where nothing was decoded.
    EXPECT_EQ((Bytes{0xC3, 0xFF, 0xC3, 0xFF, 0xFF, 0xFF}),
              plx::test::DecodeAll(Jbig2(16, 3), page));
}

TEST(JBIG2DecodeTest, GlobalsPrecedeThePageData) {
    EXPECT_EQ(plx::test::DecodeAll(Jbig2(8, 2), Concat(JBIG2PageInfo(8, 2), JBIG2MMRRegion())),
              plx::test::DecodeAll(Jbig2(8, 2, JBIG2PageInfo(8, 2)), JBIG2MMRRegion()));
}

TEST(JBIG2DecodeTest, FailuresRaise) {
    const Bytes page = Concat(JBIG2PageInfo(8, 2), JBIG2MMRRegion());
    struct Case {
        const char* name;
        uint32_t width, height;
        Bytes data;
    } cases[] = {
        {"width 0", 0, 2, page},
        {"height 0", 8, 0, page},
        {"a page size beyond the limit", 0xFFFFFFFFu, 0xFFFFFFFFu, page},
        {"data that is no JBIG2", 8, 2, Bytes(30, 0xEE)},
        {"no data", 8, 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built outside the check because even a zero size is accepted by the constructor and
        // refused later.
        auto top = Jbig2(c.width, c.height)(plx::test::MakeSource(plx::test::AsText(c.data)));
        EXPECT_RAISES_IN(top->Size(), "m_dec_ok", kError, "plx::Filters::JBIG2Decode::Process");
        // The error is raised once; after it the filter answers as an ended input.
        EXPECT_EQ(0u, top->Size());
    }
}

} // namespace
