/*
 * Checks how a Separation space turns one tint into gray, RGB and CMYK. Most tests build the space
 * through BuildSeparation, with a tint transform whose CMYK result is easy to work out by hand,
 * and compare single colours or rows of bytes with it. A tint normally passes through the function
 * into the alternate space and from there to the space asked for; the colorant name All bypasses
 * that path. The rest covers process colorant names, a replaced alternate and arrays whose
 * construction raises.
 */
#include "PDF/Color/Separation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PDF/ColorSpace.h"
#include "PDF/ColorValue.h"
#include "PDF/Function.h"
#include "PDF/Function/FunctionImpl.h"
#include "PDF/ObjectFixture.h"
#include "Support/Raises.h"

using plx::PDF::ColorSpace;
using plx::PDF::ColorValue;
using plx::test::ObjectFixture;

namespace {

// A tint transform from a tint t to CMYK (0, t, t/2, 0).
const char* const kTintToCMYK = "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 1 0.5 0] "
                                "/N 1 >>";

ColorSpace BuildSeparation(ObjectFixture& fx, const std::string& name,
                      const std::string& tint = kTintToCMYK) {
    return ColorSpace(fx.Get(fx.Add("[/Separation /" + name + " /DeviceCMYK " + tint + "]")));
}

ColorValue Tint(double t) {
    ColorValue c;
    c[0] = t;
    return c;
}

// Copies the first n components into a vector, so that one EXPECT_EQ compares a whole colour and
// prints it on failure.
std::vector<double> Comps(const ColorValue& c, size_t n) {
    return std::vector<double>(c.Data(), c.Data() + n);
}

} // namespace

TEST(SeparationTest, AllIsEveryColorantAndOtherNamesRunTheTintTransform) {
    ObjectFixture fx;
    const ColorSpace all = BuildSeparation(fx, "All");
    const ColorSpace none = BuildSeparation(fx, "None");
    const ColorSpace spot = BuildSeparation(fx, "Gold");
    EXPECT_EQ(ColorSpace::e_separation, all.GetType());
    ColorValue out;
    // For All the tint goes unchanged into each of the four inks, and gray and RGB are its
    // complement, 1 - 0.25 = 0.75. The tint transform would have given (0, 0.25, 0.125, 0) in
    // CMYK.
    all.Convert2Gray(Tint(0.25), out);
    EXPECT_EQ(0.75, out[0]);
    all.Convert2RGB(Tint(0.25), out);
    EXPECT_EQ((std::vector<double>{0.75, 0.75, 0.75}), Comps(out, 3));
    all.Convert2CMYK(Tint(0.25), out);
    EXPECT_EQ((std::vector<double>{0.25, 0.25, 0.25, 0.25}), Comps(out, 4));
    EXPECT_TRUE(all.GetImpl()->IsAll());
    EXPECT_FALSE(all.GetImpl()->IsNone());
    EXPECT_TRUE(none.GetImpl()->IsNone());
    EXPECT_FALSE(spot.GetImpl()->IsAll());

    // None has no shortcut of its own in these conversions: it gives the same colours as an
    // ordinary spot name.
    for (const ColorSpace* cs : {&none, &spot}) {
        // Twice: the second answer comes from the last-colour cache.
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass);
            cs->Convert2CMYK(Tint(0.5), out);
            EXPECT_EQ((std::vector<double>{0, 0.5, 0.25, 0}), Comps(out, 4));
            // The CMYK result is copied before out is reused. Converting that copy with DeviceCMYK
            // directly has to give exactly the numbers that the Separation gives.
            ColorValue cmyk = out, expected;
            cs->Convert2RGB(Tint(0.5), out);
            ColorSpace::CreateDeviceCMYK().Convert2RGB(cmyk, expected);
            EXPECT_EQ(Comps(expected, 3), Comps(out, 3));
            cs->Convert2Gray(Tint(0.5), out);
            ColorSpace::CreateDeviceCMYK().Convert2Gray(cmyk, expected);
            EXPECT_EQ(expected[0], out[0]);
        }
        // In place, input and output one value.
        ColorValue same = Tint(1);
        // The tint sits in the component that receives cyan, so the conversion has to read it
        // before it writes any result.
        cs->Convert2CMYK(same, same);
        EXPECT_EQ((std::vector<double>{0, 1, 0.5, 0}), Comps(same, 4));
    }
}

TEST(SeparationTest, RowsScaleBytesAndConvertEachPixel) {
    ObjectFixture fx;
    const ColorSpace spot = BuildSeparation(fx, "Gold");
    const uint8_t row[2] = {0, 255};
    uint8_t cmyk[8], rgb[6];
    spot.Convert2CMYK(row, 2, cmyk);
    // Byte 255 is tint 1, whose (0, 1, 0.5, 0) is stored as 0, 255, 127, 0: half of 255 is 127.5
    // and the fraction is dropped.
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 0, 0, 255, 127, 0}),
              std::vector<uint8_t>(cmyk, cmyk + 8));
    spot.Convert2RGB(row, 2, rgb);
    // Only the first pixel is compared: tint 0 puts down no ink and is therefore white.
    EXPECT_EQ((std::vector<uint8_t>{255, 255, 255}), std::vector<uint8_t>(rgb, rgb + 3));
}

TEST(SeparationTest, ValuesOutsideZeroToOneSaturateInRows) {
    // Without Range the tint transform gives -1 for tint 0 and 2 for tint 1.
    ObjectFixture fx;
    const ColorSpace wide(fx.Get(
        fx.Add("[/Separation /Gold /DeviceGray << /FunctionType 2 /Domain [0 1] /C0 [-1] /C1 [2] "
               "/N 1 >>]")));
    const uint8_t row[2] = {0, 255};
    uint8_t rgb[6], grey[2];
    // Scaled by 255 these results are -255 and 510, which no byte can hold, so the row conversion
    // has to clamp them to 0 and 255.
    wide.Convert2RGB(row, 2, rgb);
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 255, 255, 255}), std::vector<uint8_t>(rgb, rgb + 6));
    wide.GetImpl()->Convert2Gray(row, 2, grey);
    EXPECT_EQ((std::vector<uint8_t>{0, 255}), std::vector<uint8_t>(grey, grey + 2));
}

TEST(SeparationTest, ProcessColorantsAreRecognisedByName) {
    ObjectFixture fx;
    const ColorSpace magenta = BuildSeparation(fx, "Magenta");
    const int32_t* flags = magenta.GetImpl()->GetProcessColorantIndices();
    ASSERT_NE(nullptr, flags);
    // The flags stand in the order cyan, magenta, yellow, black, and the channel number is the
    // position of the set flag: 1 for Magenta, 3 for Black.
    EXPECT_EQ((std::vector<int32_t>{0, 1, 0, 0}), std::vector<int32_t>(flags, flags + 4));
    EXPECT_EQ(1, *magenta.GetImpl()->GetColorantProcessChannels());
    // The pointer is read within the same expression, while the temporary space it came from still
    // exists.
    EXPECT_EQ(3, *BuildSeparation(fx, "Black").GetImpl()->GetColorantProcessChannels());
    const ColorSpace gold = BuildSeparation(fx, "Gold");
    // A name that is no process colorant gives null from both calls, so callers have to test the
    // pointer before they read through it.
    EXPECT_EQ(nullptr, gold.GetImpl()->GetProcessColorantIndices());
    EXPECT_EQ(nullptr, gold.GetImpl()->GetColorantProcessChannels());
    EXPECT_EQ(plx::PDF::FunctionImpl::e_exponential, gold.GetImpl()->GetTintFunction().GetType());
}

TEST(SeparationTest, AlternateCanBeReplaced) {
    ObjectFixture fx;
    ColorSpace spot = BuildSeparation(fx, "Gold");
    ColorValue out;
    spot.Convert2Gray(Tint(1), out);
    const double before = out[0];
    // The tint transform stays as it was and tint 1 still gives (0, 1, 0.5, 0); only the space
    // that interprets those numbers changes.
    spot.SetAlternateColorSpace(ColorSpace::CreateDeviceGray());
    EXPECT_EQ(ColorSpace::e_device_gray, spot.GetAlternateColorSpace().GetType());
    spot.Convert2Gray(Tint(1), out); // the first output component, 0, now reads as grey
    EXPECT_EQ(0, out[0]);
    EXPECT_NE(before, out[0]);
}

TEST(SeparationTest, TintTransformMustExistAndFitTheAlternate) {
    const std::string gray_tint = "<< /FunctionType 2 /Domain [0 1] /N 1 >>";
    // Without C0 and C1 a type 2 function has one output, from 0 to 1. That is enough for
    // DeviceGray but three short of what DeviceCMYK reads.
    struct Case {
        std::string body;
        const char* message;
    } cases[] = {
        {"[/Separation /Gold /DeviceCMYK null]",
         "Separation ColorSpace is missing its tint transform"},
        {"[/Separation /Gold /DeviceCMYK " + gray_tint + "]",
         "Separation ColorSpace has an invalid tint transform"},
        {"[/Separation /Gold /DeviceCMYK]", "Array::GetAt - Index is out of range"},
        {"[/Separation (Gold) /DeviceGray " + gray_tint + "]",
         "GetName() can't be invoked on Obj of this type."},
        {"[/Separation /Gold 1 0 R " + gray_tint + "]", "Color spaces are nested too deeply."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // The array has to be the first object of its fixture, because 1 0 R in the last case
        // points back at it.
        ObjectFixture fx;
        const int num = fx.Add(c.body);
        EXPECT_RAISES_MSG(ColorSpace cs(fx.Get(num)), c.message);
    }
    // A tint transform of two inputs would read past the one tint.
    ObjectFixture fx;
    const int two = fx.AddStream("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1]", "{ add }");
    EXPECT_RAISES_MSG(ColorSpace cs(fx.Get(fx.Add("[/Separation /Gold /DeviceGray " +
                                                  std::to_string(two) + " 0 R]"))),
                      "Separation ColorSpace has an invalid tint transform");
    // More outputs than the alternate reads are accepted; the rest are not used.
    const ColorSpace gray(fx.Get(fx.Add(
        "[/Separation /Gold /DeviceGray << /FunctionType 2 /Domain [0 1] /C1 [0.5 1 1] /N 1 >>]")));
    ColorValue out;
    gray.Convert2Gray(Tint(1), out);
    EXPECT_EQ(0.5, out[0]);
}
