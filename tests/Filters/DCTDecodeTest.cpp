/*
 * Encodes small images with a test encoder, decodes them through DCTDecode and compares the pixels
 * within a tolerance, because JPEG is lossy. Solid makes the one-colour input, Dct the decoder
 * factory and ExpectSolid the comparison. Further tests alter or cut the encoded bytes to check
 * junk before the image, truncation, excessive sizes and the position of the source afterwards.
 * FailingSource stands in for an input that raises halfway through the image.
 */
#include "Filters/DCTDecode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "Filters/MemoryFilter.h"
#include "Support/DecodeAll.h"
#include "Support/JpegEncoder.h"
#include "Support/Raises.h"

namespace {

using plx::Filters::DCTDecode;
using plx::test::Bytes;

plx::test::ChainFactory Dct(int32_t transform = -1) {
    return [transform](std::unique_ptr<plx::Filters::Filter> src) {
        return std::make_unique<DCTDecode>(std::move(src), transform);
    };
}

Bytes Solid(uint32_t w, uint32_t h, Bytes pixel) {
    Bytes out;
    for (uint32_t i = 0; i < w * h; ++i) out.insert(out.end(), pixel.begin(), pixel.end());
    return out;
}

// Every pixel of `out` is within `tolerance` of `pixel`.
void ExpectSolid(const Bytes& out, const Bytes& pixel, int tolerance = 3) {
    ASSERT_EQ(0u, out.size() % pixel.size());
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_LE(std::abs(int(out[i]) - int(pixel[i % pixel.size()])), tolerance) << i;
}

TEST(DCTDecodeTest, DecodesEachColourLayout) {
    struct Case {
        const char* name;
        plx::test::JpegOptions options;
        Bytes pixel;
    } cases[] = {
        {"gray", {1, true, false, 95}, {77}},
        {"YCbCr to RGB", {3, true, false, 95}, {200, 50, 30}},
        {"RGB with an Adobe marker", {3, false, false, 95}, {200, 50, 30}},
        {"CMYK, four bytes per pixel and not inverted", {4, true, false, 95}, {10, 60, 120, 200}},
        {"progressive", {3, true, true, 95}, {20, 180, 90}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The decoder should return width * height * components bytes, here 128 times the pixel
        // size, so four-component images stay at four bytes per pixel.
        const Bytes jpeg = plx::test::EncodeJpeg(16, 8, Solid(16, 8, c.pixel), c.options);
        for (size_t window : {size_t(0), size_t(7)}) {
            SCOPED_TRACE(window);
            const Bytes out = plx::test::DecodeAll(Dct(), jpeg, {window, 0});
            EXPECT_EQ(16u * 8u * c.pixel.size(), out.size());
            ExpectSolid(out, c.pixel);
        }
    }
}

TEST(DCTDecodeTest, ColorTransformZeroLeavesYCbCrUnconverted) {
    // For this colour Y = 0.299 * 200 + 0.587 * 50 + 0.114 * 30 = 92.6, which rounds to the 93
    // expected without conversion.
    const Bytes jpeg = plx::test::EncodeJpeg(16, 16, Solid(16, 16, {200, 50, 30}));
    ExpectSolid(plx::test::DecodeAll(Dct(1), jpeg), {200, 50, 30});
    // Y, Cb and Cr of (200, 50, 30), handed out as if they were R, G and B.
    ExpectSolid(plx::test::DecodeAll(Dct(0), jpeg), {93, 93, 205});
}

TEST(DCTDecodeTest, StrayBytesBeforeTheImageAreSkipped) {
    // The 0xFF followed by a newline looks like the start of a marker, so the search for the image
    // must not settle for the first 0xFF.
    Bytes data = plx::test::ToBytes("garbage\xFF\n");
    const Bytes jpeg = plx::test::EncodeJpeg(8, 8, Solid(8, 8, {120}), {1});
    data.insert(data.end(), jpeg.begin(), jpeg.end());
    ExpectSolid(plx::test::DecodeAll(Dct(), data), {120});
}

TEST(DCTDecodeTest, TruncatedImageDecodesWithoutRaising) {
    // Noise, so that most of the file is scan data and the cut falls inside the scan.
    Bytes noise(64 * 64 * 3);
    // A fixed seed gives the same noise on every run; the unsigned arithmetic wraps, and the shift
    // picks the middle bits.
    uint32_t seed = 12345;
    for (auto& b : noise) b = uint8_t((seed = seed * 1103515245 + 12345) >> 16);
    const Bytes jpeg = plx::test::EncodeJpeg(64, 64, noise);
    const Bytes half(jpeg.begin(), jpeg.begin() + jpeg.size() / 2);
    // The size must be that of the complete image, 12288 bytes, though half the file is gone. The
    // pixel values are not compared.
    EXPECT_EQ(64u * 64u * 3u, plx::test::DecodeAll(Dct(), half).size());
}

TEST(DCTDecodeTest, SourceStandsRightAfterTheImage) {
    Bytes data = plx::test::EncodeJpeg(8, 8, Solid(8, 8, {1, 2, 3}));
    const std::string tail = "TAIL";
    data.insert(data.end(), tail.begin(), tail.end());
    auto source = plx::test::MakeSource(plx::test::AsText(data));
    // The source moves into the decoder, so this pointer is the way to look at it afterwards. It
    // stays valid as long as dct owns the source.
    plx::Filters::Filter* raw = source.get();
    DCTDecode dct(std::move(source), -1);
    EXPECT_EQ(8u * 8u * 3u, plx::test::ReadToEnd(dct).size());
    EXPECT_EQ(0u, dct.Size());
    EXPECT_EQ(tail, std::string(plx::test::AsText(plx::test::ReadToEnd(*raw))));
}

TEST(DCTDecodeTest, LibjpegErrorsRaiseItsMessage) {
    try {
        plx::test::DecodeAll(Dct(), plx::test::ToBytes("this is no image"));
        ADD_FAILURE() << "no exception";
    } catch (const plx::Common::Exception& e) {
        EXPECT_EQ("false", e.GetCondExpr());
        EXPECT_EQ("plx::Filters::DCTDecode::Initialize", e.GetFunction());
        // A position of 0 means that the message starts with this text; whatever follows it is
        // left open.
        EXPECT_EQ(0u, e.GetMessage().find("Not a JPEG file")) << e.GetMessage();
    }
}

TEST(DCTDecodeTest, HugeProgressiveImageIsRefusedBeforeAllocating) {
    plx::test::JpegOptions options;
    options.progressive = true;
    Bytes jpeg = plx::test::EncodeJpeg(8, 8, Solid(8, 8, {1, 2, 3}), options);
    // SOF2: FF C2, length, precision, then height and width.
    size_t sof = 0;
    while (!(jpeg[sof] == 0xFF && jpeg[sof + 1] == 0xC2)) ++sof;
    // Marker and length take two bytes each and the precision one, so the height is at offset 5
    // and the width at 7, high byte first. The image data is unchanged, so the declared size alone
    // must cause the refusal.
    jpeg[sof + 5] = 0xFF; // height 65280
    jpeg[sof + 6] = 0x00;
    jpeg[sof + 7] = 0xFF; // width 65280
    jpeg[sof + 8] = 0x00;
    EXPECT_RAISES(plx::test::DecodeAll(Dct(), jpeg), "false", "Backing store not supported");
}

// Delivers its bytes in one window, then fails.
class FailingSource : public plx::Filters::BufFilter {
public:
    // The base class is initialised before m_data, so data.size() is read before data is moved
    // from. It also makes the buffer large enough for the single copy in Process.
    explicit FailingSource(Bytes data)
        : BufFilter(nullptr, data.size(), true), m_data(std::move(data)) {}
    const char* GetName() const override { return "FailingSource"; }
    void Flush() override {}

protected:
    size_t Process() override {
        // The first call delivers the whole block; a second one raises here.
        PLX_VERIFY(!m_sent, "source broke");
        m_sent = true;
        std::memcpy(mp_buf_begin, m_data.data(), m_data.size());
        return m_data.size();
    }

private:
    Bytes m_data;
    bool m_sent = false;
};

TEST(DCTDecodeTest, ErrorsOfTheInputPassThrough) {
    const Bytes jpeg = plx::test::EncodeJpeg(32, 32, Solid(32, 32, {9, 9, 9}));
    // The first 300 bytes don't hold the complete image, so the decoder has to ask for more and
    // runs into the exception. The encoded image must be at least 300 bytes long for this range to
    // be valid.
    DCTDecode dct(std::make_unique<FailingSource>(Bytes(jpeg.begin(), jpeg.begin() + 300)), -1);
    EXPECT_RAISES_MSG(plx::test::ReadToEnd(dct), "source broke");
    // After the failure the filter counts as ended and returns 0 instead of raising again.
    EXPECT_EQ(0u, dct.Size());
}

} // namespace
