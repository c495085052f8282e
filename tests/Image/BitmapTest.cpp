/*
 * Checks the memory layout of bitmaps, their palettes and the sizes that creation refuses. Bitmaps
 * are made through the factory and then inspected through their stride, row pointers and palette.
 * Failures are expected as raised errors with a given message, not as null results.
 */
#include "Image/Bitmap.h"

#include <gtest/gtest.h>

#include <vector>

#include "Support/Raises.h"

namespace {

using plx::Img::Bitmap;

TEST(BitmapTest, RowsArePaddedToFourBytesInEveryFormat) {
    const struct {
        Bitmap::PixelFormat format;
        uint32_t bits;
        uint32_t palette;
    } formats[] = {{Bitmap::e_1bpp_indexed, 1, 2},
                   {Bitmap::e_4bpp_indexed, 4, 16},
                   {Bitmap::e_8bpp_indexed, 8, 256},
                   {Bitmap::e_24bpp_rgb, 24, 0},
                   {Bitmap::e_32bpp_argb, 32, 0}};
    for (const auto& f : formats) {
        // Widths up to 33 cross the point where a 1-bit row outgrows four bytes: 32 pixels use 4
        // bytes, while 33 use 5 and need a stride of 8.
        for (uint32_t width = 1; width <= 33; ++width) {
            SCOPED_TRACE(testing::Message() << f.bits << " bits, width " << width);
            auto bitmap = Bitmap::Create(width, 3, f.format);
            const uint32_t used = (width * f.bits + 7) / 8;
            EXPECT_EQ(0u, bitmap->GetStride() % 4);
            EXPECT_GE(bitmap->GetStride(), used);
            EXPECT_LT(bitmap->GetStride(), used + 4);
            // Rows must lie one after another at increasing addresses, exactly one stride apart.
            EXPECT_EQ(bitmap->GetRow(0) + 2 * bitmap->GetStride(), bitmap->GetRow(2));
            // An indexed format has room for two to the power of its bit count, and a new bitmap
            // already has a palette of that full size. The other formats have none.
            EXPECT_EQ(f.palette, bitmap->GetPaletteCapacity());
            EXPECT_EQ(f.palette, bitmap->GetPalette().size());
        }
    }
}

TEST(BitmapTest, PalettesAndClones) {
    auto bitmap = Bitmap::Create(5, 2, Bitmap::e_4bpp_indexed);
    const uint32_t colours[3] = {0xFF000000, 0xFFFF0000, 0x00000000};
    bitmap->SetPalette(colours, 3, Bitmap::e_palette_has_alpha);
    // Five 4-bit pixels take 20 bits, so byte 2 is the last one in use. Clearing it after the
    // clone shows that the copy has its own pixels.
    bitmap->GetRow(1)[2] = 0x12;
    auto copy = bitmap->Clone();
    bitmap->GetRow(1)[2] = 0;
    // Setting three colours shrinks the palette from 16 entries to three.
    EXPECT_EQ((std::vector<uint32_t>{0xFF000000, 0xFFFF0000, 0}), copy->GetPalette());
    EXPECT_EQ(uint32_t(Bitmap::e_palette_has_alpha), copy->GetPaletteFlags());
    EXPECT_EQ(0x12, copy->GetRow(1)[2]);
    EXPECT_EQ(5u, copy->GetWidth());
    EXPECT_EQ(2u, copy->GetHeight());

    // One colour more than the 16 that 4 bits can index is refused. A 24-bit bitmap has a capacity
    // of zero, so even a single colour is too many.
    const std::vector<uint32_t> too_many(17, 0);
    EXPECT_RAISES_MSG(bitmap->SetPalette(too_many.data(), 17, 0), "Invalid palette");
    auto rgb = Bitmap::Create(1, 1, Bitmap::e_24bpp_rgb);
    EXPECT_RAISES_MSG(rgb->SetPalette(colours, 1, 0), "Invalid palette");
}

// A zero in either dimension has its own message, distinct from the one for excessive size. In the
// last case the byte count is 2^34, which would wrap to 0 in 32-bit arithmetic and look small.
TEST(BitmapTest, EmptyAndOversizedBitmapsAreRefused) {
    EXPECT_RAISES_MSG(Bitmap::Create(0, 5, Bitmap::e_24bpp_rgb), "Invalid bitmap size");
    EXPECT_RAISES_MSG(Bitmap::Create(5, 0, Bitmap::e_1bpp_indexed), "Invalid bitmap size");
    // 4 G pixels of 4 bytes: far past the cap, and past 32 bits.
    EXPECT_RAISES_MSG(Bitmap::Create(65536, 65536, Bitmap::e_32bpp_argb), "Bitmap is too large");
}

} // namespace
