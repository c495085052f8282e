/*
 * Turns small image XObjects and raw sample sources into bitmaps and compares pixel format,
 * palette and stored row bytes. FromImage takes the whole route from a dictionary through
 * CreateBitmap, which picks the layout from the colour space and bit depth. Other tests call
 * CreateRGB, CreateMonochrome and CreateIndexed directly, to reach the alpha, mask colour and
 * cancel arguments. Grey and indexed images keep their samples as palette indices, so Decode and
 * colour show up in the palette, while RGB samples are reordered in the rows.
 */
#include "PDF/Image/ImageConv.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "Filters/MemoryFilter.h"
#include "PDF/ColorSpace.h"
#include "PDF/Image/Image.h"
#include "PDF/ObjectFixture.h"
#include "SDF/Objects/Obj.h"
#include "Support/DecodeAll.h"
#include "Support/Raises.h"

namespace {

using plx::Img::Bitmap;
using plx::PDF::ColorSpace;
using plx::PDF::Image;
using plx::test::MakeSource;
using plx::test::ObjectFixture;
namespace image_conv = plx::PDF::image_conv;

// Palette entries are ARGB with the alpha in the top byte, so Gray(127) is 0xFF7F7F7F, an opaque
// mid grey.
uint32_t Gray(uint32_t g) {
    return 0xFF000000u | g << 16 | g << 8 | g;
}

class ImageConvTest : public ::testing::Test {
protected:
    plx::SDF::Obj* Obj(const std::string& body) { return m_fx.Get(m_fx.Add(body)); }
    // The entries must give Width, Height and whatever else the case depends on; only the type and
    // subtype are filled in here.
    std::unique_ptr<Bitmap> FromImage(const std::string& entries, const std::string& data) {
        const int num = m_fx.AddStream("/Type /XObject /Subtype /Image " + entries, data);
        return image_conv::CreateBitmap(Image(m_fx.Get(num)));
    }
    ObjectFixture m_fx;
};

TEST_F(ImageConvTest, GreyImagesGetARampFromTheirDecodeArray) {
    // Three 1-bit pixels fill one byte per row, and the five unused low bits stay in the stored
    // row. 0xA0 starts with the bits 101, so its pixels are white, black, white through the
    // palette.
    auto one = FromImage("/Width 3 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 1",
                         "\xA0\x40");
    ASSERT_TRUE(one);
    EXPECT_EQ(Bitmap::e_1bpp_indexed, one->GetPixelFormat());
    EXPECT_EQ((std::vector<uint32_t>{Gray(0), Gray(255)}), one->GetPalette());
    EXPECT_EQ(uint32_t(Bitmap::e_palette_gray_scale), one->GetPaletteFlags());
    EXPECT_EQ(0xA0, one->GetRow(0)[0]); // rows are the samples as they are
    EXPECT_EQ(0x40, one->GetRow(1)[0]);
    auto inverted = FromImage("/Width 3 /Height 1 /ImageMask true /Decode [1 0]", "\xA0");
    EXPECT_EQ((std::vector<uint32_t>{Gray(255), Gray(0)}), inverted->GetPalette());

    // Decode [0 0.5] maps the largest 4-bit sample, 15, to 0.5, so the ramp stops at half
    // intensity and not at white.
    auto half = FromImage("/Width 2 /Height 1 /ColorSpace [/CalGray << /WhitePoint [1 1 1] >>] "
                          "/BitsPerComponent 4 /Decode [0 0.5]",
                          "\x0F");
    EXPECT_EQ(Bitmap::e_4bpp_indexed, half->GetPixelFormat());
    ASSERT_EQ(16u, half->GetPalette().size());
    EXPECT_EQ(Gray(0), half->GetPalette()[0]);
    EXPECT_EQ(Gray(127), half->GetPalette()[15]); // 127.5 truncated

    // Two-bit samples are widened to a byte each, multiplied by 85: 0x1B holds 0, 1, 2, 3 and is
    // stored as 0, 85, 170, 255. The palette is then the ramp of an 8-bit image.
    auto two = FromImage("/Width 4 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 2", "\x1B");
    EXPECT_EQ(Bitmap::e_8bpp_indexed, two->GetPixelFormat());
    EXPECT_EQ(0, two->GetRow(0)[0]);
    EXPECT_EQ(85, two->GetRow(0)[1]);
    EXPECT_EQ(170, two->GetRow(0)[2]);
    EXPECT_EQ(255, two->GetRow(0)[3]);
    EXPECT_EQ(Gray(32), two->GetPalette()[33]); // 33 x step x 255 falls just below 33

    // Of each big-endian 16-bit sample the high byte is kept, so 0xAB01 becomes 0xAB.
    auto sixteen = FromImage("/Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 16",
                             std::string("\xAB\x01\x12\x34", 4));
    EXPECT_EQ(0xAB, sixteen->GetRow(0)[0]);
    EXPECT_EQ(0x12, sixteen->GetRow(0)[1]);
}

TEST_F(ImageConvTest, IccImagesFollowTheirAlternate) {
    // The profile streams are empty, so the choice between grey and RGB has to come from the
    // dictionary entries and not from profile data.
    const int gray = m_fx.AddStream("/N 1 /Alternate /DeviceGray", "");
    const int rgb = m_fx.AddStream("/N 3 /Alternate /DeviceRGB", "");
    EXPECT_EQ(Bitmap::e_8bpp_indexed,
              FromImage("/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace [/ICCBased " +
                            std::to_string(gray) + " 0 R]",
                        "a")
                  ->GetPixelFormat());
    EXPECT_EQ(Bitmap::e_24bpp_rgb,
              FromImage("/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace [/ICCBased " +
                            std::to_string(rgb) + " 0 R]",
                        "abc")
                  ->GetPixelFormat());
}

TEST_F(ImageConvTest, IndexedImagesCarryTheirColoursAsThePalette) {
    // The palette has hival + 1 = 4 entries, although a 4-bit index can reach 15. The byte 0x31
    // stays packed and means index 3, white, followed by index 1, green. Decode [0 15] is the
    // identity for this depth and is accepted.
    auto bitmap = FromImage("/Width 2 /Height 1 /BitsPerComponent 4 /Decode [0 15] "
                            "/ColorSpace [/Indexed /DeviceRGB 3 <FF000000FF000000FFFFFFFF>]",
                            "\x31");
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(Bitmap::e_4bpp_indexed, bitmap->GetPixelFormat());
    EXPECT_EQ((std::vector<uint32_t>{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}),
              bitmap->GetPalette());
    EXPECT_EQ(0x31, bitmap->GetRow(0)[0]);
    EXPECT_RAISES_MSG(FromImage("/Width 2 /Height 1 /BitsPerComponent 8 /Decode [10 300] "
                                "/ColorSpace [/Indexed /DeviceRGB 0 <000000>]",
                                "ab"),
                      "Invalid image decode array");
    EXPECT_RAISES_MSG(FromImage("/Width 2 /Height 1 /BitsPerComponent 3 "
                                "/ColorSpace [/Indexed /DeviceRGB 0 <000000>]",
                                "ab"),
                      "Invalid image bits per component");
}

TEST_F(ImageConvTest, RgbRowsAreStoredBlueGreenRed) {
    auto bitmap = FromImage("/Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8",
                            "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C");
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(Bitmap::e_24bpp_rgb, bitmap->GetPixelFormat());
    // Two pixels take 6 bytes, and the row is padded to the next multiple of 4. The source rows
    // have no padding, so the second row starts at source byte 6 but at bitmap byte 8.
    EXPECT_EQ(8u, bitmap->GetStride());
    const uint8_t expected[2][6] = {{3, 2, 1, 6, 5, 4}, {9, 8, 7, 12, 11, 10}};
    for (uint32_t y = 0; y < 2; ++y)
        EXPECT_EQ(0, std::memcmp(expected[y], bitmap->GetRow(y), 6)) << y;
    EXPECT_EQ(0, bitmap->GetRow(0)[6]); // padding stays zero

    // With the alpha argument set, each pixel takes four source bytes. Red and blue trade places
    // and the alpha stays last.
    auto alpha_source = MakeSource(std::string("\x01\x02\x03\x04", 4));
    auto argb = image_conv::CreateRGB(1, 1, *alpha_source, true);
    EXPECT_EQ(Bitmap::e_32bpp_argb, argb->GetPixelFormat());
    EXPECT_EQ(0, std::memcmp("\x03\x02\x01\x04", argb->GetRow(0), 4));
}

TEST_F(ImageConvTest, ASetCancelFlagGivesNoBitmap) {
    std::atomic<bool> cancel{true};
    // Twelve bytes are exactly 2 x 2 RGB pixels, so the null result comes from the flag and not
    // from missing data.
    auto rgb = MakeSource(std::string(12, 'x'));
    EXPECT_EQ(nullptr, image_conv::CreateRGB(2, 2, *rgb, false, &cancel));
    EXPECT_EQ(nullptr,
              image_conv::CreateMonochrome(8, 2, MakeSource("ab"), 1, nullptr, nullptr, &cancel));
    const ColorSpace indexed(Obj("[/Indexed /DeviceGray 1 <00FF>]"));
    EXPECT_EQ(nullptr, image_conv::CreateIndexed(2, 1, MakeSource("ab"), 8, indexed, nullptr, &cancel));
    // The same call with the flag cleared yields a bitmap, which shows that the arguments
    // themselves were acceptable.
    cancel = false;
    EXPECT_NE(nullptr, image_conv::CreateIndexed(2, 1, MakeSource("ab"), 8, indexed, nullptr, &cancel));
}

TEST_F(ImageConvTest, MaskColourPalettesAndShortData) {
    const uint32_t red = 0xFFFF0000;
    // Sample 0 paints with the mask colour and sample 1 is fully transparent. One byte is supplied
    // for two rows, so the zero-filled second row reads as painted pixels.
    auto plain = image_conv::CreateMonochrome(8, 2, MakeSource("\x0F"), 1, nullptr, &red);
    EXPECT_EQ((std::vector<uint32_t>{red, 0}), plain->GetPalette());
    EXPECT_EQ(uint32_t(Bitmap::e_palette_has_alpha), plain->GetPaletteFlags());
    EXPECT_EQ(0x0F, plain->GetRow(0)[0]);
    EXPECT_EQ(0, plain->GetRow(1)[0]); // the data ended: the row stays zero
    // Decode [1 0] swaps the two palette entries; the sample bits themselves are not inverted.
    auto inverted =
        image_conv::CreateMonochrome(8, 1, MakeSource("\x0F"), 1, Obj("[1 0]"), &red);
    EXPECT_EQ((std::vector<uint32_t>{0, red}), inverted->GetPalette());
}

} // namespace
