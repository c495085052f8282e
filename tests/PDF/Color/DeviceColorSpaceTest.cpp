/*
 * Checks the arithmetic of the gray, RGB and CMYK device spaces, both for single colours held as
 * doubles and for rows of bytes. Tables of cases give a source space, a target, an input and the
 * expected output; small helpers build the input, pick the conversion and hand back the result.
 * Single colours are compared within 1e-9, rows exactly, because row results are cut to whole
 * bytes. The remaining tests fix the buffer rules: which rows may be converted in place and what
 * happens to bytes that do not fill a pixel.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PDF/Color/ColorSpaceImpl.h"
#include "PDF/Color/DeviceCMYK.h"
#include "PDF/Color/DeviceGray.h"
#include "PDF/Color/DeviceRGB.h"
#include "PDF/ColorValue.h"
#include "SDF/Objects/Name.h"

using plx::PDF::ColorSpace;
using plx::PDF::ColorValue;
using namespace plx::PDF::Color;

namespace {

// Picks the conversion method in the helpers and, for rows, the output size of a pixel: 1, 3 or 4
// bytes.
enum class To { gray, rgb, cmyk };

// One space of each device kind over a free-standing name.
struct Spaces {
    // The names must stay declared before the spaces. Members are constructed in this order and
    // destroyed in reverse, and each space is given a pointer to its name.
    plx::SDF::Name gray_name{"DeviceGray"};
    plx::SDF::Name rgb_name{"DeviceRGB"};
    plx::SDF::Name cmyk_name{"DeviceCMYK"};
    DeviceGray gray{&gray_name};
    DeviceRGB rgb{&rgb_name};
    DeviceCMYK cmyk{&cmyk_name};

    // Pass only the three device types: whatever is neither gray nor RGB gets the CMYK space.
    const ColorSpaceImpl& Of(ColorSpace::Type type) const {
        if (type == ColorSpace::e_device_gray) return gray;
        if (type == ColorSpace::e_device_rgb) return rgb;
        return cmyk;
    }
};

ColorValue MakeColor(const std::vector<double>& comps) {
    ColorValue value;
    // The lists in these tests hold at most four values, so the colour is never resized.
    for (size_t i = 0; i < comps.size(); ++i) value[i] = comps[i];
    return value;
}

// in and out may be the same object, and the formula test calls it both ways.
void Convert(const ColorSpaceImpl& cs, To to, const ColorValue& in, ColorValue& out) {
    if (to == To::gray) cs.Convert2Gray(in, out);
    if (to == To::rgb) cs.Convert2RGB(in, out);
    if (to == To::cmyk) cs.Convert2CMYK(in, out);
}

std::vector<uint8_t> ConvertRow(const ColorSpaceImpl& cs, To to, const std::vector<uint8_t>& in) {
    // Integer division drops an incomplete pixel. Six RGB bytes are two pixels and need 2 * 4 = 8
    // bytes as CMYK.
    const size_t pixels = in.size() / static_cast<size_t>(cs.GetComponentNum());
    const size_t out_bytes = to == To::gray ? 1 : to == To::rgb ? 3 : 4;
    // The filler 0xAB makes an output byte that was never written show up as a mismatch.
    std::vector<uint8_t> out(pixels * out_bytes, 0xAB);
    // The conversions take the length in input bytes, not in pixels.
    const auto len = static_cast<uint32_t>(in.size());
    if (to == To::gray) cs.Convert2Gray(in.data(), len, out.data());
    if (to == To::rgb) cs.Convert2RGB(in.data(), len, out.data());
    if (to == To::cmyk) cs.Convert2CMYK(in.data(), len, out.data());
    return out;
}

} // namespace

TEST(DeviceColorSpaceTest, KindsReportTypeComponentsAndBlackInitialColour) {
    Spaces s;
    struct Case {
        const ColorSpaceImpl& cs;
        ColorSpace::Type type;
        int32_t comps;
        std::vector<double> initial; // of a value filled with 0.5
    } cases[] = {
        {s.gray, ColorSpace::e_device_gray, 1, {0, 0.5, 0.5, 0.5}},
        {s.rgb, ColorSpace::e_device_rgb, 3, {0, 0, 0, 0.5}},
        {s.cmyk, ColorSpace::e_device_cmyk, 4, {0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(c.type, c.cs.GetType());
        EXPECT_EQ(c.comps, c.cs.GetComponentNum());
        // InitColor touches only the components of its own space: gray clears the first and leaves
        // 0.5 in the others. CMYK reaches black by setting its fourth component to 1 and the inks
        // to 0.
        ColorValue color = MakeColor({0.5, 0.5, 0.5, 0.5});
        c.cs.InitColor(color);
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(c.initial[i], color[i]) << i;
        // low starts with a stale 7 to prove that the vectors are replaced and not appended to.
        // For RGB they end up as three zeros and three ones.
        std::vector<double> low{7}, range;
        c.cs.InitComponentRanges(low, range);
        EXPECT_EQ(std::vector<double>(c.comps, 0.0), low);
        EXPECT_EQ(std::vector<double>(c.comps, 1.0), range);
    }
}

TEST(DeviceColorSpaceTest, OneColourConversionsFollowTheFormulas) {
    Spaces s;
    // RGB to CMYK takes the complements and moves their common part into black: 0.2, 0.2, 0.2 has
    // complements of 0.8, which become black 0.8 and no other ink. The input is clamped first, so
    // 1.5, -0.5, 0 converts as pure red. RGB to gray does not clamp, so 2, 2, 2 stays 2.
    struct Case {
        const char* name;
        ColorSpace::Type from;
        To to;
        // CMYK to gray subtracts the weighted inks and the black from 1: half cyan gives 1 - 0.5 *
        // 0.299 = 0.8505, and full ink would fall below 0 and is clamped. CMYK to RGB blends
        // measured-looking corner colours instead, so black ink alone is a dark gray and only all
        // four inks give 0, 0, 0.
        std::vector<double> in, expected;
    } cases[] = {
        {"gray to gray", ColorSpace::e_device_gray, To::gray, {0.25}, {0.25}},
        {"gray to rgb", ColorSpace::e_device_gray, To::rgb, {0.25}, {0.25, 0.25, 0.25}},
        {"gray to cmyk", ColorSpace::e_device_gray, To::cmyk, {0.25}, {0, 0, 0, 0.75}},
        {"rgb weights", ColorSpace::e_device_rgb, To::gray, {1, 0, 0}, {0.299}},
        {"rgb green weight", ColorSpace::e_device_rgb, To::gray, {0, 1, 0}, {0.587}},
        {"rgb gray not clamped", ColorSpace::e_device_rgb, To::gray, {2, 2, 2}, {2}},
        {"rgb to rgb", ColorSpace::e_device_rgb, To::rgb, {0.1, 0.2, 0.3}, {0.1, 0.2, 0.3}},
        {"red to cmyk", ColorSpace::e_device_rgb, To::cmyk, {1, 0, 0}, {0, 1, 1, 0}},
        {"dark gray to cmyk", ColorSpace::e_device_rgb, To::cmyk, {0.2, 0.2, 0.2}, {0, 0, 0, 0.8}},
        {"rgb clamped", ColorSpace::e_device_rgb, To::cmyk, {1.5, -0.5, 0}, {0, 1, 1, 0}},
        {"cyan half to gray", ColorSpace::e_device_cmyk, To::gray, {0.5, 0, 0, 0}, {0.8505}},
        {"black to gray", ColorSpace::e_device_cmyk, To::gray, {0, 0, 0, 1}, {0}},
        {"all ink clamped", ColorSpace::e_device_cmyk, To::gray, {1, 1, 1, 1}, {0}},
        {"white", ColorSpace::e_device_cmyk, To::rgb, {0, 0, 0, 0}, {1, 1, 1}},
        {"black corner",
         ColorSpace::e_device_cmyk,
         To::rgb,
         {0, 0, 0, 1},
         {0.1373, 0.1216, 0.1255}},
        {"all ink", ColorSpace::e_device_cmyk, To::rgb, {1, 1, 1, 1}, {0, 0, 0}},
        {"yellow", ColorSpace::e_device_cmyk, To::rgb, {0, 0, 1, 0}, {1, 0.949, 0}},
        // Halfway between white and the cyan corner: (0.5, 0.8392, 0.96865).
        {"interpolated",
         ColorSpace::e_device_cmyk,
         To::rgb,
         {0.5, 0, 0, 0},
         {0.5, 0.8392, 0.96865}},
        {"cmyk to cmyk",
         ColorSpace::e_device_cmyk,
         To::cmyk,
         {0.1, 0.2, 0.3, 0.4},
         {0.1, 0.2, 0.3, 0.4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ColorValue in = MakeColor(c.in);
        // No expected value is 9, so a component the conversion fails to write cannot pass by
        // chance.
        ColorValue out = MakeColor({9, 9, 9, 9});
        Convert(s.Of(c.from), c.to, in, out);
        for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_NEAR(c.expected[i], out[i], 1e-9);
        // The same value as input and output gives the same result.
        ColorValue both = MakeColor(c.in);
        // This holds only if a conversion reads its whole input before it writes. Red to CMYK
        // stores 0 as cyan, and reading that slot again as red would give a wrong result.
        Convert(s.Of(c.from), c.to, both, both);
        for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_NEAR(c.expected[i], both[i], 1e-9);
    }
}

TEST(DeviceColorSpaceTest, RowConversionsTruncateTowardZero) {
    Spaces s;
    // Each byte is scaled by 255 and the fraction dropped: red as gray is 0.299 * 255 = 76.245, so
    // 76, and blue is 0.114 * 255 = 29.07, so 29. The black corner 0.1373, 0.1216, 0.1255 becomes
    // 35, 31, 32 in the same way.
    struct Case {
        const char* name;
        ColorSpace::Type from;
        To to;
        std::vector<uint8_t> in, expected;
    } cases[] = {
        {"gray to rgb", ColorSpace::e_device_gray, To::rgb, {128, 0}, {128, 128, 128, 0, 0, 0}},
        {"gray to cmyk",
         ColorSpace::e_device_gray,
         To::cmyk,
         {200, 255},
         {0, 0, 0, 55, 0, 0, 0, 0}},
        {"gray to gray",
         ColorSpace::e_device_gray,
         To::gray,
         {0, 1, 128, 254, 255},
         {0, 1, 128, 254, 255}},
        {"rgb copied", ColorSpace::e_device_rgb, To::rgb, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
        {"rgb to cmyk",
         ColorSpace::e_device_rgb,
         To::cmyk,
         {255, 0, 0, 51, 51, 51},
         {0, 255, 255, 0, 0, 0, 0, 204}},
        {"rgb to gray", ColorSpace::e_device_rgb, To::gray, {255, 0, 0, 0, 0, 255}, {76, 29}},
        {"cmyk corners",
         ColorSpace::e_device_cmyk,
         To::rgb,
         {0, 0, 0, 255, 0, 0, 0, 0},
         {35, 31, 32, 255, 255, 255}},
        {"cmyk copied", ColorSpace::e_device_cmyk, To::cmyk, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"cmyk to gray",
         ColorSpace::e_device_cmyk,
         To::gray,
         {0, 0, 0, 0, 255, 255, 255, 255},
         {255, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, ConvertRow(s.Of(c.from), c.to, c.in));
    }
}

TEST(DeviceColorSpaceTest, RowsThatDoNotGrowRunInPlace) {
    Spaces s;
    std::vector<uint8_t> rgb{10, 20, 30, 40, 50, 60};
    s.rgb.Convert2RGB(rgb.data(), 6, rgb.data());
    EXPECT_EQ((std::vector<uint8_t>{10, 20, 30, 40, 50, 60}), rgb);

    std::vector<uint8_t> cmyk{0, 0, 0, 255, 0, 0, 0, 0};
    // Pixel two is read from bytes 4 to 7 and written to bytes 3 to 5, so writing never overtakes
    // reading. A conversion that grows, such as gray to RGB, would overwrite input it had not read
    // yet.
    s.cmyk.Convert2RGB(cmyk.data(), 8, cmyk.data());
    EXPECT_EQ((std::vector<uint8_t>{35, 31, 32, 255, 255, 255}),
              std::vector<uint8_t>(cmyk.begin(), cmyk.begin() + 6));

    std::vector<uint8_t> gray_of_rgb{0, 255, 0, 0, 0, 255};
    s.rgb.Convert2Gray(gray_of_rgb.data(), 6, gray_of_rgb.data());
    // Green shows the truncation: 0.587 * 255 = 149.685 gives 149, where rounding would give 150.
    EXPECT_EQ(149, gray_of_rgb[0]);
    EXPECT_EQ(29, gray_of_rgb[1]);
}

TEST(DeviceColorSpaceTest, TrailingPartialPixelIsIgnored) {
    Spaces s;
    std::vector<uint8_t> out(8, 0xAB);
    // Five bytes are one whole pixel and two left over. Only the first four output bytes may
    // change; the rest must keep the filler.
    const uint8_t rgb[5] = {255, 255, 255, 1, 2};
    s.rgb.Convert2CMYK(rgb, 5, out.data());
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 0, 0xAB, 0xAB, 0xAB, 0xAB}), out);
    std::vector<uint8_t> copy(6, 0xAB);
    // RGB to RGB is a plain copy, yet it must copy whole pixels only. Copying all five bytes would
    // leave 1 and 2 behind the first pixel.
    s.rgb.Convert2RGB(rgb, 5, copy.data());
    EXPECT_EQ((std::vector<uint8_t>{255, 255, 255, 0xAB, 0xAB, 0xAB}), copy);
}

TEST(DeviceColorSpaceTest, EveryGraySampleSurvivesTheRoundTripThroughComponents) {
    Spaces s;
    // Scaling a byte to 0..1 and back can land just below the original value, and truncation would
    // then lose one step. All 256 values are tried because such an error would show only for some
    // of them.
    std::vector<uint8_t> row(256);
    for (int v = 0; v < 256; ++v) row[v] = static_cast<uint8_t>(v);
    EXPECT_EQ(row, ConvertRow(s.gray, To::gray, row));
}
