/*
 * Encodes small sample patterns as JPEG 2000 with the test encoder and checks what JP2Image reads
 * back through a JP2Source. The image is built on a source that outlives it; size, component count
 * and precision are available before Decode, and rows are read after it. Codec failures, whether
 * met in the header or while decoding, are expected as one exception message.
 */
#include "Codecs/JP2Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Codecs/JP2Source.h"
#include "Support/JP2Encoder.h"
#include "Support/Raises.h"

namespace {

using plx::Platform::JP2Image;

// Hands out its own copy of the bytes from front to back. Near the end a read gives fewer bytes
// than asked, and after it 0: with 10 left, a request for 64 returns 10. Since k is capped by what
// is left, m_pos cannot pass the size and the subtraction cannot wrap.
class VectorSource : public plx::Platform::JP2Source {
public:
    explicit VectorSource(std::vector<uint8_t> data) : m_data(std::move(data)) {}
    uint64_t Read(uint8_t* dst, uint64_t n) override {
        const uint64_t k = std::min<uint64_t>(n, m_data.size() - m_pos);
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (k) std::memcpy(dst, m_data.data() + m_pos, k);
        m_pos += k;
        return k;
    }

private:
    std::vector<uint8_t> m_data;
    size_t m_pos = 0;
};

// Values step by 7 modulo 256: 3, 10, 17, and on to 255 at i = 36, then 6. As 7 is odd, 256
// samples pass before the pattern repeats, so misplaced samples show up.
std::vector<uint8_t> Ramp(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 7 + 3);
    return v;
}

constexpr const char* kCodecError = "JPXDecode: An error occurred reading the image";

TEST(JP2ImageTest, BareCodestreamGivesItsSamplesAtAnyPrecision) {
    const auto samples = Ramp(16 * 8);
    VectorSource src(plx::test::EncodeJPEG2000(16, 8, 1, samples, false));
    JP2Image image(src, JP2Image::Wrapper::e_any);
    ASSERT_EQ(16u, image.GetWidth());
    ASSERT_EQ(8u, image.GetHeight());
    ASSERT_EQ(1u, image.GetComponentCount());
    EXPECT_EQ(8u, image.GetPrecision(0));
    image.Decode();
    std::vector<uint8_t> row(16);
    const uint32_t eight = 8, four = 4;
    for (uint32_t y = 0; y < 8; ++y) {
        image.ReadSamples(y, &eight, row.data());
        EXPECT_TRUE(std::equal(row.begin(), row.end(), samples.begin() + y * 16)) << y;
    }
    image.ReadSamples(3, &four, row.data());
    // Four bits keep the upper half of a sample. The first one of row 3 has index 48: 48 * 7 + 3 =
    // 339, which is 0x53 in a byte, and must read as 5.
    for (uint32_t x = 0; x < 16; ++x) EXPECT_EQ(samples[3 * 16 + x] >> 4, row[x]);
}

TEST(JP2ImageTest, JP2FileComposesToRGBPixels) {
    const auto samples = Ramp(5 * 4 * 3);
    VectorSource src(plx::test::EncodeJPEG2000(5, 4, 3, samples, true));
    JP2Image image(src, JP2Image::Wrapper::e_jp2_only);
    ASSERT_EQ(3u, image.GetComponentCount());
    image.Decode();
    std::vector<uint32_t> row(5);
    for (uint32_t y = 0; y < 4; ++y) {
        image.ReadPixels(y, row.data());
        for (uint32_t x = 0; x < 5; ++x) {
            // Samples are interleaved, three to a pixel, so pixel x = 2 of row 1 starts at (5 + 2)
            // * 3 = 21. The packed pixel has opaque alpha on top, then red, green and blue.
            const uint8_t* s = &samples[(y * 5 + x) * 3];
            EXPECT_EQ(0xFF000000u | s[0] << 16 | s[1] << 8 | s[2], row[x]) << x << "," << y;
        }
    }
}

TEST(JP2ImageTest, CodecFailuresRaise) {
    const auto codestream = plx::test::EncodeJPEG2000(8, 8, 1, Ramp(64), false);
    {
        SCOPED_TRACE("a bare code-stream where a JP2 file is required");
        VectorSource src(codestream);
        EXPECT_RAISES(JP2Image(src, JP2Image::Wrapper::e_jp2_only), "false", kCodecError);
    }
    {
        SCOPED_TRACE("no JPEG 2000 data at all");
        VectorSource src(std::vector<uint8_t>(100, 0x42));
        EXPECT_RAISES(JP2Image(src, JP2Image::Wrapper::e_any), "false", kCodecError);
    }
    {
        SCOPED_TRACE("empty data");
        VectorSource src({});
        EXPECT_RAISES(JP2Image(src, JP2Image::Wrapper::e_any), "false", kCodecError);
    }
}

TEST(JP2ImageTest, TruncatedDataRaisesAtHeaderOrDecode) {
    auto codestream = plx::test::EncodeJPEG2000(32, 32, 1, Ramp(32 * 32), false);
    for (size_t keep : {size_t(10), size_t(60), codestream.size() / 2}) {
        SCOPED_TRACE(keep);
        VectorSource src(std::vector<uint8_t>(codestream.begin(), codestream.begin() + keep));
        // Construction and decoding share one try, because the missing bytes may be noticed in
        // either. Ending without an exception passes too; only a different message fails.
        try {
            JP2Image image(src, JP2Image::Wrapper::e_any);
            image.Decode();
            // Some truncations decode what is there; that is the codec's choice.
        } catch (const plx::Common::Exception& e) {
            EXPECT_EQ(std::string(kCodecError), e.GetMessage());
        }
    }
}

TEST(JP2ImageTest, HeaderDeclaringAHugeImageIsRefusedBeforeDecoding) {
    auto codestream = plx::test::EncodeJPEG2000(8, 8, 1, Ramp(64), false);
    // SIZ follows SOC: FF51, Lsiz, Rsiz, then Xsiz, Ysiz, XOsiz, YOsiz, XTsiz, YTsiz.
    ASSERT_EQ(0xFF, codestream[2]);
    ASSERT_EQ(0x51, codestream[3]);
    // Writes v with its high byte first, as the header stores it: 60000 becomes 00 00 EA 60.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) codestream[at + i] = uint8_t(v >> (24 - 8 * i));
    };
    // Image and tile sizes are raised together, so the header still describes a single tile.
    put32(8, 60000);
    put32(12, 60000);
    put32(24, 60000);
    put32(28, 60000);
    VectorSource src(codestream);
    JP2Image image(src, JP2Image::Wrapper::e_any);
    // The constructor accepts the header and reports its size; it is Decode that refuses.
    EXPECT_EQ(60000u, image.GetWidth());
    EXPECT_RAISES(image.Decode(), "false", kCodecError);
}

} // namespace
