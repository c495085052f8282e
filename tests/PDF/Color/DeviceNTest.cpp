/*
 * Checks colour spaces made of several named colorants. Such a space converts either through its
 * tint transform into the alternate space or, when each of its names is described under Colorants,
 * by combining the results of the colorants' own spaces. The tests write PDF objects as text into
 * an ObjectFixture, adding the tint function first because the array needs its object number. They
 * cover both ways of converting, colours with too few tints, byte rows, special colorant names and
 * arrays that must be rejected.
 */
#include "PDF/Color/DeviceN.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PDF/ColorSpace.h"
#include "PDF/ColorValue.h"
#include "PDF/ObjectFixture.h"
#include "Support/Raises.h"

using plx::PDF::ColorSpace;
using plx::PDF::ColorValue;
using plx::PDF::Color::DeviceN;
using plx::test::ObjectFixture;

namespace {

// Two tints (a, b) to grey a * b through a calculator function.
const char* const kProduct = "/FunctionType 4 /Domain [0 1 0 1] /Range [0 1]";

// The Separation space of one colorant whose grey is 1 - t/2 (and RGB likewise).
std::string HalfSeparation(const std::string& name) {
    // The exponent /N 1 makes the function a straight line from C0 to C1, so a tint of 1 gives 0.5
    // and a tint of 0.5 gives 0.75. The expected products below are built from these values.
    return "[/Separation /" + name +
           " /DeviceGray << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0.5] /N 1 >>]";
}

// Callers pass at most four tints, so the colour stays inline and needs no resizing.
ColorValue Tints(std::initializer_list<double> tints) {
    ColorValue c;
    size_t i = 0;
    for (double t : tints) c[i++] = t;
    return c;
}

} // namespace

TEST(DeviceNTest, WithoutColorantsTheTintTransformMapsIntoTheAlternate) {
    ObjectFixture fx;
    const int tint = fx.AddStream(kProduct, "{ mul }");
    const ColorSpace cs(
        fx.Get(fx.Add("[/DeviceN [/Spot1 /Spot2] /DeviceGray " + std::to_string(tint) + " 0 R]")));
    EXPECT_EQ(ColorSpace::e_device_n, cs.GetType());
    EXPECT_EQ(2, cs.GetComponentNum());
    EXPECT_FALSE(static_cast<DeviceN*>(cs.GetImpl())->MixesColorants());
    ColorValue out;
    // The function multiplies the tints, so 0.5 and 0.5 give gray 0.25. Below, 1 and 0.5 give gray
    // 0.5, which the alternate repeats in all three RGB components.
    cs.Convert2Gray(Tints({0.5, 0.5}), out);
    EXPECT_EQ(0.25, out[0]);
    cs.Convert2RGB(Tints({1, 0.5}), out);
    EXPECT_EQ(0.5, out[2]);
    // IsNone is answered for this kind of space, while IsAll and GetTintFunction still raise the
    // general message.
    EXPECT_FALSE(cs.GetImpl()->IsNone());
    EXPECT_RAISES(cs.GetImpl()->IsAll(), "false",
                  "IsAll() can't be applied to this type of color space.");
    EXPECT_RAISES(cs.GetImpl()->GetTintFunction(), "false",
                  "GetTintFunction() can't be applied to this type of color space.");
}

TEST(DeviceNTest, TintsTheColourDoesNotHoldReadZero) {
    // Eight colorants: a colour of four inline components (the initial colour, or sc with
    // one operand) holds only four tints; the others read 0, mixed or through the function.
    ObjectFixture fx;
    const char* const names = "[/A /B /C /D /E /F /G /H]";
    // The function averages its eight inputs: seven additions, then a division by 8.
    const int tint = fx.AddStream(
        "/FunctionType 4 /Domain [0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1] /Range [0 1]",
        "{ add add add add add add add 8 div }");
    const std::string tail = " /DeviceGray " + std::to_string(tint) + " 0 R";
    const ColorSpace cs(fx.Get(fx.Add(std::string("[/DeviceN ") + names + tail + "]")));
    std::string colorants;
    for (const char* name : {"A", "B", "C", "D", "E", "F", "G", "H"})
        colorants += std::string("/") + name + " " + HalfSeparation(name) + " ";
    const ColorSpace mixed(fx.Get(fx.Add(std::string("[/DeviceN ") + names + tail +
                                         " << /Colorants << " + colorants + ">> >>]")));
    ASSERT_TRUE(static_cast<DeviceN*>(mixed.GetImpl())->MixesColorants());
    const ColorValue four = Tints({1, 1, 1, 1});
    // The colour must really hold only four slots, or the test would not show what happens to the
    // tints it lacks.
    ASSERT_TRUE(four.IsInline());
    ColorValue out;
    cs.Convert2Gray(four, out);
    // Four tints of 1 and four that read 0 average to 4 / 8.
    EXPECT_DOUBLE_EQ(0.5, out[0]);
    mixed.Convert2Gray(four, out);
    // A to D give 0.5 each. E to H read tint 0, whose gray is 1, so they leave the product alone.
    EXPECT_DOUBLE_EQ(0.5 * 0.5 * 0.5 * 0.5, out[0]);
    ColorValue initial = Tints({1, 1, 1, 1});
    cs.InitColor(initial);
    cs.Convert2RGB(initial, out);
    // The tints add up to 3 after InitColor, and 3 / 8 is 0.375.
    EXPECT_DOUBLE_EQ(0.375, out[0]);
}

TEST(DeviceNTest, ColorantsForEveryNameAreMixed) {
    ObjectFixture fx;
    // This function drops both tints and returns a constant, so a result of 0.123 proves that the
    // tint transform ran, and another value that the colorants were mixed.
    const int tint = fx.AddStream(kProduct, "{ pop pop 0.123 }");
    const std::string colorants =
        "<< /A " + HalfSeparation("A") + " /B " + HalfSeparation("B") + " >>";
    // The attributes dictionary is left open here, and each use below closes it after adding its
    // own entries.
    const std::string head =
        "[/DeviceN [/A /B] /DeviceGray " + std::to_string(tint) + " 0 R << /Colorants ";
    const ColorSpace mixed(fx.Get(fx.Add(head + colorants + " >>]")));
    const ColorSpace solid(
        fx.Get(fx.Add(head + colorants + " /MixingHints << /Solidities << /A 0.5 >> >> >>]")));
    // Only A is described: the tint transform converts.
    const ColorSpace partial(fx.Get(fx.Add(head + "<< /A " + HalfSeparation("A") + " >> >>]")));
    EXPECT_TRUE(static_cast<DeviceN*>(mixed.GetImpl())->MixesColorants());
    EXPECT_FALSE(static_cast<DeviceN*>(partial.GetImpl())->MixesColorants());

    ColorValue out;
    // Grey is the product of the colorants' greys: (1 - 0.5) * (1 - 0.25).
    mixed.Convert2Gray(Tints({1, 0.5}), out);
    EXPECT_EQ(0.5 * 0.75, out[0]);
    mixed.Convert2RGB(Tints({1, 0.5}), out);
    EXPECT_EQ(0.5 * 0.75, out[1]);
    mixed.Convert2CMYK(Tints({1, 1}), out); // each colorant's black 0.5 adds up, capped at 1
    EXPECT_EQ(1, out[3]);
    // A solidity s weighs a colorant by 1 - s.
    solid.Convert2Gray(Tints({1, 0.5}), out);
    // Only A has a solidity, so its gray 0.5 gets the extra factor 1 - 0.5, while B keeps its
    // plain 0.75: 0.1875 in all.
    EXPECT_EQ(0.5 * 0.5 * 0.75, out[0]);
    partial.Convert2Gray(Tints({1, 0.5}), out);
    EXPECT_NEAR(0.123, out[0], 1e-15);
}

TEST(DeviceNTest, RowsRepeatEqualPixelsAndScaleByTheReciprocal) {
    ObjectFixture fx;
    const int tint = fx.AddStream(kProduct, "{ mul }");
    const ColorSpace cs(
        fx.Get(fx.Add("[/DeviceN [/A /B] /DeviceGray " + std::to_string(tint) + " 0 R]")));
    // Four pixels of two tints, equal in pairs: the products are 1, 1, 0, 0. A repeated pixel must
    // copy the result before it, and the change in the third must be noticed.
    const uint8_t row[8] = {255, 255, 255, 255, 255, 0, 255, 0};
    uint8_t rgb[12];
    cs.Convert2RGB(row, 8, rgb);
    EXPECT_EQ((std::vector<uint8_t>{255, 255, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0}),
              std::vector<uint8_t>(rgb, rgb + 12));
    // In place: a pixel's output never grows past its input, and the pixel before is kept
    // aside, so the result equals the one into a separate buffer.
    const int identity = fx.AddStream("/FunctionType 4 /Domain [0 1 0 1 0 1 0 1] "
                                      "/Range [0 1 0 1 0 1 0 1]",
                                      "{ }");
    const ColorSpace four(fx.Get(
        fx.Add("[/DeviceN [/C /M /Y /K] /DeviceCMYK " + std::to_string(identity) + " 0 R]")));
    uint8_t pixels[12] = {255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 255};
    uint8_t separate[9];
    // The separate buffer has to be filled first, because the in-place call overwrites its own
    // input.
    four.Convert2RGB(pixels, 12, separate);
    four.Convert2RGB(pixels, 12, pixels);
    // Three pixels shrink from 12 bytes to 9, so the last three bytes are left over and not
    // compared.
    EXPECT_EQ(std::vector<uint8_t>(separate, separate + 9),
              std::vector<uint8_t>(pixels, pixels + 9));
    // Pure cyan is 0, 0.6784, 0.9373 in the CMYK space. Times 255 that is 172.99 and 239.01, cut
    // to 172 and 239.
    EXPECT_EQ((std::vector<uint8_t>{0, 172, 239}), std::vector<uint8_t>(separate, separate + 3));
}

TEST(DeviceNTest, NamesDecideCountsNoneAndProcessColorants) {
    ObjectFixture fx;
    // n is the number of inputs of the tint function. It is passed apart from the names so that a
    // test can make the two disagree.
    const auto build = [&](const std::string& names, int n) {
        std::string domain, range;
        for (int i = 0; i < n; ++i) domain += " 0 1";
        const int tint =
            fx.AddStream("/FunctionType 4 /Domain [" + domain + "] /Range [0 1]", "{ }");
        return ColorSpace(fx.Get(
            fx.Add("[/DeviceN " + names + " /DeviceGray " + std::to_string(tint) + " 0 R]")));
    };
    const ColorSpace cmk = build("[/Cyan /Spot /Black]", 3);
    const int32_t* positions = cmk.GetImpl()->GetProcessColorantIndices();
    ASSERT_NE(nullptr, positions);
    // One entry each for cyan, magenta, yellow and black, holding the one-based position of that
    // colorant or 0 when it is absent. Cyan is first and Black third, hence 1, 0, 0, 3.
    EXPECT_EQ((std::vector<int32_t>{1, 0, 0, 3}), std::vector<int32_t>(positions, positions + 4));
    const int32_t* channels = cmk.GetImpl()->GetColorantProcessChannels();
    // The reverse map has one entry per colorant: the zero-based process channel, or -1 for a spot
    // colour such as the second name.
    EXPECT_EQ((std::vector<int32_t>{0, -1, 3}), std::vector<int32_t>(channels, channels + 3));
    const ColorSpace spots = build("[/Gold /Silver]", 2);
    // Without a process colorant among the names, both maps are null and not arrays filled with 0
    // or -1.
    EXPECT_EQ(nullptr, spots.GetImpl()->GetProcessColorantIndices());
    EXPECT_EQ(nullptr, spots.GetImpl()->GetColorantProcessChannels());
    // The space counts as None when both names are None; one real colorant is enough to make it
    // false.
    EXPECT_TRUE(build("[/None /None]", 2).GetImpl()->IsNone());
    EXPECT_FALSE(build("[/None /Gold]", 2).GetImpl()->IsNone());

    std::string names = "[";
    // The names N0 to N32 are one more than allowed. The bracket stays open so that cutting at the
    // last " /" drops N32 and leaves exactly 32, the largest count accepted.
    for (int i = 0; i < 33; ++i) names += " /N" + std::to_string(i);
    EXPECT_RAISES(build(names + "]", 33), "m_component_num <= 32",
                  "Corrupt DeviceN ColorSpace - too many channels");
    EXPECT_EQ(32, build(names.substr(0, names.rfind(" /")) + "]", 32).GetComponentNum());
    EXPECT_RAISES(build("[]", 0), "m_component_num > 0",
                  "Corrupt DeviceN ColorSpace - no channels");
    // A tint transform of another input count would read past the tints.
    EXPECT_RAISES_MSG(build("[/A /B /C]", 2), "DeviceN ColorSpace has an invalid tint transform");
    // A names array holding a non-name fails where names are read.
    const ColorSpace odd = build("[/A 5]", 2);
    EXPECT_RAISES_MSG(odd.GetImpl()->GetProcessColorantIndices(),
                      "GetName() can't be invoked on Obj of this type.");
}
