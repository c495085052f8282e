#include "PDF/Image/Image2RGB.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PDF/ColorSpace.h"
#include "PDF/ObjectFixture.h"
#include "PDF/Image/ImageByteNormalizer.h"
#include "SDF/Objects/Obj.h"
#include "Support/DecodeAll.h"
#include "Support/Raises.h"

namespace {

using plx::PDF::ColorSpace;
using plx::PDF::Image2RGB;
using plx::PDF::ImageByteNormalizer;
using plx::test::Bytes;
using plx::test::MakeSource;
using plx::test::ObjectFixture;

// Image2RGB's output for `data`, read in windows of `read_step` bytes.
Bytes Convert(int32_t width, int32_t height, int32_t bits, int32_t comps, const ColorSpace& cs,
              const std::string& data, const plx::SDF::Obj* decode = nullptr, bool mask = false) {
    Image2RGB rgb(width, height, bits, comps, mask, cs, decode, MakeSource(data, 7));
    return plx::test::ReadToEnd(rgb, 5);
}

Bytes Pixels(std::initializer_list<uint32_t> rgb) {
    Bytes out;
    for (uint32_t p : rgb) {
        out.push_back(static_cast<uint8_t>(p >> 16));
        out.push_back(static_cast<uint8_t>(p >> 8));
        out.push_back(static_cast<uint8_t>(p));
    }
    return out;
}

class Image2RGBTest : public ::testing::Test {
protected:
    plx::SDF::Obj* Obj(const std::string& body) { return m_fx.Get(m_fx.Add(body)); }
    ObjectFixture m_fx;
};

TEST_F(Image2RGBTest, GreyImagesDropFillBitsAndApplyDecode) {
    const ColorSpace gray = ColorSpace::CreateDeviceGray();
    constexpr uint32_t W = 0xFFFFFF, K = 0;
    // 1 bit, width 3: each row's five fill bits are dropped.
    EXPECT_EQ(Pixels({W, K, W, K, W, K}), Convert(3, 2, 1, 1, gray, "\xA0\x40"));
    EXPECT_EQ(Pixels({K, W, K, W, K, W}), Convert(3, 2, 1, 1, gray, "\xA0\x40", Obj("[1 0]")));
    // An image mask converts through grey whatever space it is given.
    EXPECT_EQ(Pixels({K, W, K, K, K, K}), Convert(3, 2, 1, 3, ColorSpace(), std::string("\x40\x00", 2), nullptr, true));
    // 4 bits, width 1: the low nibble only completes the byte.
    EXPECT_EQ(Pixels({W}), Convert(1, 1, 4, 1, gray, "\xF0"));
    // 2 bits: 0, 1, 2, 3 give 0, 85, 170, 255.
    EXPECT_EQ(Pixels({0, 0x555555, 0xAAAAAA, W}), Convert(4, 1, 2, 1, gray, "\x1B"));
    // 16 bits convert by their high byte.
    EXPECT_EQ(Pixels({0x121212, 0xFEFEFE}), Convert(2, 1, 16, 1, gray, "\x12\xFF\xFE\x00"));
}

TEST_F(Image2RGBTest, ColourImagesOfEveryDepth) {
    const ColorSpace rgb = ColorSpace::CreateDeviceRGB();
    // 2 bits: every component scaled by 85 before the conversion.
    EXPECT_EQ(Pixels({0x55AAFF, 0x000000}), Convert(2, 1, 2, 3, rgb, "\x6C\x00"));
    // 16 bits: each component's high byte.
    EXPECT_EQ(Pixels({0x102030}), Convert(1, 1, 16, 3, rgb, std::string("\x10\x01\x20\x02\x30\x03", 6)));
    // A Decode array inverts each component through the byte table.
    EXPECT_EQ(Pixels({0xEFDFCF}), Convert(1, 1, 8, 3, rgb, "\x10\x20\x30", Obj("[1 0 1 0 1 0]")));
}

TEST_F(Image2RGBTest, IndexedImagesLookUpTheirPalette) {
    const ColorSpace indexed(Obj("[/Indexed /DeviceRGB 1 <FF00000000FF>]"));
    // Indices above hival are black.
    EXPECT_EQ(Pixels({0xFF0000, 0x0000FF, 0, 0}), Convert(4, 1, 8, 1, indexed, std::string("\x00\x01\x02\xFF", 4)));
    EXPECT_EQ(Pixels({0xFF0000, 0x0000FF}),
              Convert(2, 1, 8, 1, indexed, std::string("\x00\x01", 2), Obj("[0 255]")));
    EXPECT_RAISES(Convert(2, 1, 8, 1, indexed, "ab", Obj("[0 300]")),
                  "m_decode_low[0]>=0 && m_decode_low[0]<256 && m_decode_low[0] + "
                  "m_decode_range[0] >=0 && m_decode_low[0] + m_decode_range[0] < 256",
                  "Invalid image decode array");
    // 1-bit indices; a short source ends the table modes early.
    EXPECT_EQ(Pixels({0xFF0000, 0x0000FF, 0xFF0000}), Convert(3, 1, 1, 1, indexed, "\x40"));
    EXPECT_EQ(Pixels({0xFF0000}), Convert(1, 3, 8, 1, indexed, std::string("\x00", 1)));
}

TEST_F(Image2RGBTest, ColoursThatConvertToNaNGiveZeroBytes) {
    // The square root of -1: every colour of the tint transform is NaN.
    const std::string tint = std::to_string(m_fx.AddStream(
        "/FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1]", "{ pop -1 0.5 exp dup dup }"));
    const std::string separation = "[/Separation /Spot /DeviceRGB " + tint + " 0 R]";
    const ColorSpace spot(Obj(separation));
    const ColorSpace indexed(Obj("[/Indexed " + separation + " 1 <00FF>]"));
    for (int32_t bits : {1, 2, 8}) {
        SCOPED_TRACE(bits);
        EXPECT_EQ(Pixels({0}), Convert(1, 1, bits, 1, spot, std::string("\xFF", 1)));
        EXPECT_EQ(Pixels({0}), Convert(1, 1, bits, 1, indexed, std::string("\x00", 1)));
    }
    EXPECT_EQ(Pixels({0}), Convert(1, 1, 8, 1, spot, std::string("\x80", 1), Obj("[0.5 0.2]")));
}

TEST_F(Image2RGBTest, CmykChunksAndShortDataConvertZerosNotStaleBytes) {
    const ColorSpace cmyk = ColorSpace::CreateDeviceCMYK();
    // 1500 pixels: chunks of 1024 and 476. Pixels 0 to 1099 are black, the data then ends.
    std::string data;
    for (int i = 0; i < 1100; ++i) data += std::string("\x00\x00\x00\xFF", 4);
    const Bytes out = Convert(1500, 1, 8, 4, cmyk, data);
    ASSERT_EQ(4500u, out.size());
    const auto pixel = [&](int i) {
        return uint32_t(out[3 * i]) << 16 | uint32_t(out[3 * i + 1]) << 8 | out[3 * i + 2];
    };
    Bytes black(3), white(3);
    const uint8_t k[4] = {0, 0, 0, 255}, none[4] = {0, 0, 0, 0};
    cmyk.Convert2RGB(k, 4, black.data());
    cmyk.Convert2RGB(none, 4, white.data());
    const uint32_t black_px = uint32_t(black[0]) << 16 | black[1] << 8 | black[2];
    const uint32_t white_px = uint32_t(white[0]) << 16 | white[1] << 8 | white[2];
    for (int i : {0, 1023, 1024, 1099}) EXPECT_EQ(black_px, pixel(i)) << i;
    // What the first chunk left in the buffer never shows through.
    for (int i : {1100, 1200, 1499}) EXPECT_EQ(white_px, pixel(i)) << i;
}

TEST_F(Image2RGBTest, BadImagesAreRefused) {
    const ColorSpace rgb = ColorSpace::CreateDeviceRGB();
    EXPECT_RAISES(Convert(1, 1, 8, 3, ColorSpace(), "abc"), "m_cs.IsNotNull()", "Bad cs");
    for (int bits : {0, 3, 5, 12, 32}) {
        SCOPED_TRACE(bits);
        EXPECT_RAISES_MSG(Convert(1, 1, bits, 3, rgb, "abc"), "Invalid image bits per component");
    }
    EXPECT_RAISES_MSG(Convert(1, 1, 8, 1, rgb, "abc"), "Invalid image component count");
    // 100000 x 100000 RGB pixels pass the cap (and 32 bits) long before any data is read.
    EXPECT_RAISES_MSG(Convert(100000, 100000, 8, 3, rgb, "abc"), "Image is too large");
    EXPECT_RAISES_MSG(Convert(-1, 5, 8, 3, rgb, "abc"), "Image is too large");
    EXPECT_TRUE(Convert(0, 5, 8, 3, rgb, "abc").empty());
}

TEST(ImageByteNormalizerTest, UnpacksRowsOfEveryDepth) {
    const struct {
        uint32_t width, comps;
        int32_t bits;
        bool normalize;
        std::string data;
        Bytes expected;
    } cases[] = {
        {3, 1, 1, true, "\xA0\x40", {255, 0, 255, 0, 255, 0}},
        {3, 1, 1, false, "\xA0\x40", {1, 0, 1, 0, 1, 0}},
        {3, 1, 2, false, "\x1B\xE4", {0, 1, 2, 3, 2, 1}},
        {1, 1, 4, true, "\xF0\x10", {255, 17}},
        {2, 1, 16, true, std::string("\x01\x02\x03", 3), {1, 3}}, // a final odd byte still counts
        {2, 1, 8, true, "ab", {'a', 'b'}},
        {2, 1, 3, true, "ab", {}},
        {0, 1, 1, true, "ab", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        const Bytes out = plx::test::DecodeAll(
            [&](auto src) {
                return std::make_unique<ImageByteNormalizer>(std::move(src), c.width, c.comps,
                                                             c.bits, c.normalize);
            },
            c.data, {1, 1});
        EXPECT_EQ(c.expected, out);
    }
    // Rows that do not fit one buffer: 1-bit rows of 1001 samples, bits all set.
    const Bytes wide = plx::test::DecodeAll(
        [](auto src) { return std::make_unique<ImageByteNormalizer>(std::move(src), 1001, 1, 1, false); },
        std::string(126 * 3, '\xFF'));
    EXPECT_EQ(Bytes(3003, 1), wide);
}

} // namespace
