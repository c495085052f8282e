/*
 * Builds Indexed colour spaces from short PDF array texts and checks how an index becomes a
 * colour. The tests put objects into an ObjectFixture, construct a ColorSpace from one of them,
 * and then convert single values or rows of bytes, or read the lookup table itself. An index above
 * hival is handled differently by the two paths: a single value gives the base colour of zeros,
 * while an RGB row repeats the pixel before it.
 */
#include "PDF/Color/Indexed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PDF/ColorSpace.h"
#include "PDF/ColorValue.h"
#include "PDF/ObjectFixture.h"
#include "Support/Raises.h"

using plx::PDF::ColorSpace;
using plx::PDF::ColorValue;
using plx::PDF::Color::Indexed;
using plx::test::ObjectFixture;

namespace {

// Red and green over DeviceRGB, hival 1.
const char* const kRedGreen = "[/Indexed /DeviceRGB 1 <FF0000 00FF00>]";

// The output starts at -1, which no expected colour contains, so a component the conversion leaves
// unwritten cannot pass for a 0.
ColorValue RGBOf(const ColorSpace& cs, double index) {
    ColorValue in, out;
    in[0] = index;
    out[0] = out[1] = out[2] = -1;
    cs.Convert2RGB(in, out);
    return out;
}

} // namespace

TEST(IndexedTest, LooksIndicesUpRoundedAndCutToEightBits) {
    ObjectFixture fx;
    const ColorSpace cs(fx.Get(fx.Add(kRedGreen)));
    EXPECT_EQ(ColorSpace::e_indexed, cs.GetType());
    EXPECT_EQ(1, cs.GetComponentNum());
    EXPECT_EQ(1, cs.GetHighVal());
    EXPECT_EQ(3, cs.GetImpl()->GetBaseCompNum());
    EXPECT_EQ(ColorSpace::e_device_rgb, Indexed::GetBaseOf(cs).GetType());
    const uint8_t* table = cs.GetLookupTable();
    EXPECT_EQ((std::vector<uint8_t>{255, 0, 0, 0, 255, 0}), std::vector<uint8_t>(table, table + 6));

    // Half is added before the cut to an integer: 0.6 becomes 1.1 and so index 1, green, while
    // 0.49 becomes 0.99 and so index 0, red.
    struct Case {
        double index;
        double r, g, b;
    } cases[] = {
        {1, 0, 1, 0},    {0.6, 0, 1, 0}, {0.49, 1, 0, 0}, {257, 0, 1, 0}, // 257: low eight bits
        {2, 0, 0, 0},    // above hival: the base colour of zeros
        {-0.6, 1, 0, 0},  // -0.1 truncates to 0
        {-1.6, 0, 0, 0},  // -1, whose low eight bits are 255: above hival
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const ColorValue rgb = RGBOf(cs, c.index);
        EXPECT_EQ(c.r, rgb[0]);
        EXPECT_EQ(c.g, rgb[1]);
        EXPECT_EQ(c.b, rgb[2]);
    }
    ColorValue grey, in;
    in[0] = 0;
    cs.Convert2Gray(in, grey);
    EXPECT_EQ(0.299, grey[0]);

    std::vector<double> low, range;
    cs.InitComponentRanges(low, range);
    EXPECT_EQ(std::vector<double>{0}, low);
    EXPECT_EQ(std::vector<double>{1}, range);
}

TEST(IndexedTest, RowsTakeBytesAsIndicesAndRepeatThePixelBeforeAnUnknownOne) {
    ObjectFixture fx;
    const ColorSpace cs(fx.Get(fx.Add(kRedGreen)));
    const uint8_t row[3] = {0, 2, 1};
    uint8_t rgb[9], cmyk[12], grey[3];
    cs.Convert2RGB(row, 3, rgb);
    // Byte 2 is above hival 1, so the second pixel repeats the red of the first.
    EXPECT_EQ((std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 0, 255, 0}),
              std::vector<uint8_t>(rgb, rgb + 9));
    // With no pixel before it, an unknown first index falls back to zeros.
    const uint8_t first_unknown[2] = {5, 1};
    cs.Convert2RGB(first_unknown, 2, rgb);
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 0, 255, 0}), std::vector<uint8_t>(rgb, rgb + 6));
    cs.Convert2CMYK(row, 3, cmyk);
    EXPECT_EQ((std::vector<uint8_t>{0, 255, 255, 0}), std::vector<uint8_t>(cmyk, cmyk + 4));
    // Grey rows look each byte up unscaled, like the one-colour conversion.
    cs.GetImpl()->Convert2Gray(row, 3, grey);
    // The cast truncates: 0.299 * 255 is 76.245, stored as 76. Unlike the RGB row, the unknown
    // index 2 gives 0 here and does not repeat its neighbour.
    EXPECT_EQ(static_cast<uint8_t>(0.299 * 255), grey[0]);
    EXPECT_EQ(0, grey[1]);
    EXPECT_EQ(static_cast<uint8_t>(0.587 * 255), grey[2]);
}

TEST(IndexedTest, TableComesFromStringsOrStreamsAndIsScaledByTheBaseRanges) {
    ObjectFixture fx;
    // A short stream leaves the rest of the table 0.
    const int data = fx.AddStream("", std::string("\x10\x20", 2));
    const ColorSpace stream(
        fx.Get(fx.Add("[/Indexed /DeviceGray 3 " + std::to_string(data) + " 0 R]")));
    const uint8_t* table = stream.GetLookupTable();
    // Hival 3 over one gray component makes a table of (3 + 1) * 1 = 4 bytes.
    EXPECT_EQ((std::vector<uint8_t>{0x10, 0x20, 0, 0}), std::vector<uint8_t>(table, table + 4));

    // Lab's ranges turn bytes into L, a and b.
    const ColorSpace lab(fx.Get(
        fx.Add("[/Indexed [/Lab << /WhitePoint [1 1 1] /Range [-10 10 0 50] >>] 0 <FF00FF>]")));
    ColorValue base;
    lab.GetImpl()->GetBaseColor(0, base);
    // Bytes FF 00 FF scale to 1, 0 and 1, which select the top of L, the low end of -10 to 10, and
    // the high end of 0 to 50.
    EXPECT_EQ(100, base[0]);
    EXPECT_EQ(-10, base[1]);
    EXPECT_EQ(50, base[2]);
    base[0] = 7;
    lab.GetImpl()->GetBaseColor(1, base); // above hival: unchanged
    EXPECT_EQ(7, base[0]);

    // "I" is the inline-image abbreviation.
    const ColorSpace inline_cs(fx.Get(fx.Add("[/I /G 0 <80>]")));
    EXPECT_EQ(ColorSpace::e_indexed, inline_cs.GetType());
}

TEST(IndexedTest, RefusesBadHivalsShortStringsAndItself) {
    // The first string has 5 bytes where two RGB entries need (1 + 1) * 3 = 6.
    struct Case {
        const char* body;
        const char* cond;
        const char* message;
    } cases[] = {
        {"[/Indexed /DeviceRGB 1 <FF0000 00FF>]", "(int)lookup->Size()>=lookup_sz",
         "Lookup table string too short for Indexed ColorSpace"},
        {"[/Indexed /DeviceGray 256 <00>]", "m_highval<256",
         "Indexed hival can be no greater than 255"},
        {"[/Indexed /DeviceGray -1 <00>]", "m_highval>=0", "Indexed hival can not be negative"},
        {"[/Indexed /DeviceGray 0]", "index<size()", "Array::GetAt - Index is out of range"},
        {"[/Indexed /Foo 0 <00>]", "false", "Unknown color space."},
        {"[/Indexed 1 0 R 0 <00>]", "nesting<kMaxNesting", "Color spaces are nested too deeply."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // A new fixture for each case makes the array its first object, which is what lets 1 0 R
        // in the last case mean the array itself.
        ObjectFixture fx;
        const int num = fx.Add(c.body);
        EXPECT_RAISES(ColorSpace cs(fx.Get(num)), c.cond, c.message);
    }
}
