#include "Filters/JPXDecode.h"

#include <gtest/gtest.h>

#include "Support/DecodeAll.h"
#include "Support/JP2Encoder.h"
#include "Support/Raises.h"

namespace {

using plx::Filters::JPXDecode;
using plx::test::Bytes;

constexpr const char* kCodecError = "JPXDecode: An error occurred reading the image";

plx::test::ChainFactory Jpx(uint32_t comps, uint32_t bits = 8, bool stripes = false) {
    return [=](std::unique_ptr<plx::Filters::Filter> src) {
        return std::make_unique<JPXDecode>(std::move(src), comps, bits, stripes);
    };
}

Bytes Ramp(size_t n) {
    Bytes v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 13 + 5);
    return v;
}

TEST(JPXDecodeTest, DeliversExactlyTheImageRows) {
    const Bytes gray = Ramp(12 * 5);
    const Bytes rgb = Ramp(12 * 5 * 3);
    Bytes gray_4bit(gray);
    for (auto& b : gray_4bit) b >>= 4;
    struct Case {
        const char* name;
        Bytes data;
        plx::test::ChainFactory chain;
        Bytes expected;
    } cases[] = {
        {"one component through the stripes", plx::test::EncodeJPEG2000(12, 5, 1, gray, false),
         Jpx(1), gray},
        {"one component at 4 bits", plx::test::EncodeJPEG2000(12, 5, 1, gray, true), Jpx(1, 4),
         gray_4bit},
        {"three components composed to RGB", plx::test::EncodeJPEG2000(12, 5, 3, rgb, true), Jpx(3),
         rgb},
        {"a bare code-stream composed to RGB", plx::test::EncodeJPEG2000(12, 5, 3, rgb, false),
         Jpx(3), rgb},
        {"three components in stripes", plx::test::EncodeJPEG2000(12, 5, 3, rgb, true),
         Jpx(3, 8, true), rgb},
        {"an unknown component count", plx::test::EncodeJPEG2000(12, 5, 3, rgb, true),
         Jpx(0xFFFFFFFFu), rgb},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, plx::test::DecodeAll(c.chain, c.data, {100, 0}));
    }
}

TEST(JPXDecodeTest, ComposedGrayImageBecomesRGB) {
    const Bytes gray = Ramp(6 * 2);
    Bytes expected;
    for (uint8_t g : gray) expected.insert(expected.end(), {g, g, g});
    // Three components expected by the caller, one in the file: composed all the same.
    EXPECT_EQ(expected,
              plx::test::DecodeAll(Jpx(3), plx::test::EncodeJPEG2000(6, 2, 1, gray, true)));
}

TEST(JPXDecodeTest, DataTheKitCannotOpenRaisesFromTheConstructor) {
    EXPECT_RAISES(JPXDecode(nullptr, 1, 8, false), "stm", "NULL stream");
    EXPECT_RAISES(JPXDecode(nullptr, 3, 8, false), "stm", "NULL stream");
    for (uint32_t comps : {1u, 3u}) {
        SCOPED_TRACE(comps);
        EXPECT_RAISES(plx::test::DecodeAll(Jpx(comps), Bytes(50, 0x11)), "false", kCodecError);
    }
}

TEST(JPXDecodeTest, HeaderDeclaringAHugeImageIsRefused) {
    Bytes codestream = plx::test::EncodeJPEG2000(8, 8, 1, Ramp(64), false);
    // Xsiz and Ysiz of the SIZ marker segment, and the tile size with them.
    for (size_t at : {size_t(8), size_t(12), size_t(24), size_t(28)}) {
        codestream[at] = 0x00;
        codestream[at + 1] = 0x01;
        codestream[at + 2] = 0x00;
        codestream[at + 3] = 0x00;
    }
    for (uint32_t comps : {1u, 3u}) {
        SCOPED_TRACE(comps);
        EXPECT_RAISES_MSG(plx::test::DecodeAll(Jpx(comps), codestream), kCodecError);
    }
}

TEST(JPXDecodeTest, DamagedDataEndsTheImageWithoutRaising) {
    const Bytes full = plx::test::EncodeJPEG2000(32, 32, 3, Ramp(32 * 32 * 3), false);
    // Cut right after the main header: the header reads, the tile data is missing.
    size_t sot = 2;
    while (!(full[sot] == 0xFF && full[sot + 1] == 0x90)) ++sot;
    const Bytes cut(full.begin(), full.begin() + sot + 4);
    for (uint32_t comps : {1u, 3u}) {
        SCOPED_TRACE(comps);
        Bytes out;
        EXPECT_NO_THROW(out = plx::test::DecodeAll(Jpx(comps), cut));
        EXPECT_LT(out.size(), 32u * 32u * 3u);
    }
}

TEST(JPXDecodeTest, ReadHeaderInfoNeedsAJP2File) {
    uint32_t w = 0, h = 0, comps = 0, depth = 0;
    {
        auto src = plx::test::MakeSource(
            plx::test::AsText(plx::test::EncodeJPEG2000(7, 3, 3, Ramp(7 * 3 * 3), true)));
        ASSERT_TRUE(JPXDecode::ReadHeaderInfo(src.get(), w, h, comps, depth));
        EXPECT_EQ(7u, w);
        EXPECT_EQ(3u, h);
        EXPECT_EQ(3u, comps);
        EXPECT_EQ(8u, depth);
    }
    struct Case {
        const char* name;
        Bytes data;
    } cases[] = {
        {"a bare code-stream", plx::test::EncodeJPEG2000(7, 3, 1, Ramp(21), false)},
        {"no image", Bytes(40, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto src = plx::test::MakeSource(plx::test::AsText(c.data));
        EXPECT_FALSE(JPXDecode::ReadHeaderInfo(src.get(), w, h, comps, depth));
    }
    EXPECT_FALSE(JPXDecode::ReadHeaderInfo(nullptr, w, h, comps, depth));
}

} // namespace
