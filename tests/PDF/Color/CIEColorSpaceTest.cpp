/*
 * Builds CalGray, CalRGB and Lab colour spaces from PDF source text and checks their conversions
 * to RGB, gray and CMYK. Single colours go through ColorValue in doubles, while image rows go
 * through byte overloads that can take a different route, so both are tested. Expected values come
 * from a reference formula kept here, from fixed numbers, or from two inputs that must give the
 * same result. The last test covers definitions that the constructor has to refuse.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PDF/ColorSpace.h"
#include "PDF/ColorValue.h"
#include "PDF/ObjectFixture.h"
#include "Support/Raises.h"

using plx::PDF::ColorSpace;
using plx::PDF::ColorValue;
using plx::test::ObjectFixture;

namespace {

// Leaves room for rounding in the last digits, where two ways of computing the same power or root
// may differ, and for nothing larger.
constexpr double kTolerance = 1e-12;

ColorSpace Build(ObjectFixture& fx, const std::string& body) {
    return ColorSpace(fx.Get(fx.Add(body)));
}

// Components that are not given keep the value a new ColorValue has. There is no check on the
// count; the callers here pass one to three.
ColorValue Color(std::initializer_list<double> comps) {
    ColorValue c;
    size_t i = 0;
    for (double v : comps) c[i++] = v;
    return c;
}

void ExpectRGB(const ColorSpace& cs, const ColorValue& in, double r, double g, double b) {
    ColorValue out;
    cs.Convert2RGB(in, out);
    EXPECT_NEAR(r, out[0], kTolerance);
    EXPECT_NEAR(g, out[1], kTolerance);
    EXPECT_NEAR(b, out[2], kTolerance);
}

// The reference conversion from CIE XYZ under a white point to RGB, written out with libm
// for the tests.
std::vector<double> ReferenceRGB(double x, double y, double z, double xw, double yw, double zw) {
    const double kr = 1 / (3.240449 * xw - 1.537136 * yw - 0.498531 * zw);
    const double kg = 1 / (-0.969265 * xw + 1.876011 * yw + 0.041556 * zw);
    const double kb = 1 / (0.055643 * xw - 0.204026 * yw + 1.057229 * zw);
    // The limit has to come before the root, since a negative sum would otherwise give NaN.
    const auto f = [](double v) { return std::sqrt(std::fmin(std::fmax(v, 0.0), 1.0)); };
    return {f((3.240449 * x - 1.537136 * y - 0.498531 * z) * kr),
            f((-0.969265 * x + 1.876011 * y + 0.041556 * z) * kg),
            f((0.055643 * x - 0.204026 * y + 1.057229 * z) * kb)};
}

} // namespace

TEST(CIEColorSpaceTest, CalGrayRaisesItsInputToGammaUnderTheWhitePoint) {
    ObjectFixture fx;
    const ColorSpace linear = Build(fx, "[/CalGray << /WhitePoint [0.3 0.7 0.9] >>]");
    // The BlackPoint is there to show that it has no effect: the expected values below are
    // computed without it.
    const ColorSpace gamma = Build(fx, "[/CalGray << /WhitePoint [0.9505 1 1.089] /Gamma 2.2 "
                                       "/BlackPoint [0.1 0.1 0.1] >>]");
    EXPECT_EQ(ColorSpace::e_cal_gray, linear.GetType());
    EXPECT_EQ(1, linear.GetComponentNum());
    // With Gamma 1 the white point cancels out: 0.25 gives its square root.
    ExpectRGB(linear, Color({0.25}), 0.5, 0.5, 0.5);
    ExpectRGB(linear, Color({1}), 1, 1, 1);
    // Inputs outside 0 to 1 end at the nearest limit: 7 gives white and -1 gives black.
    ExpectRGB(linear, Color({7}), 1, 1, 1);
    ExpectRGB(linear, Color({-1}), 0, 0, 0);
    const double a = std::pow(0.25, 2.2);
    const std::vector<double> ref = ReferenceRGB(a * 0.9505, a, a * 1.089, 0.9505, 1, 1.089);
    ExpectRGB(gamma, Color({0.25}), ref[0], ref[1], ref[2]);
    // A grey under its own white point stays neutral, each channel the square root of its
    // luminance: 0.25 raised to 2.2, so 0.25 to the power 1.1.
    ExpectRGB(gamma, Color({0.25}), 0.217637640824031, 0.217637640824031, 0.217637640824031);

    ColorValue grey, cmyk;
    linear.Convert2Gray(Color({0.25}), grey);
    EXPECT_NEAR(0.5, grey[0], kTolerance);
    linear.Convert2CMYK(Color({0.25}), cmyk);
    EXPECT_NEAR(0, cmyk[0], kTolerance);
    // The gray of 0.5 goes entirely into black, K = 1 - 0.5, with no cyan, magenta or yellow.
    EXPECT_NEAR(0.5, cmyk[3], kTolerance);

    const uint8_t row[2] = {0, 255};
    uint8_t rgb[6], k[8];
    // The count is in input bytes, not pixels. For CalGray the two are the same, so 2 bytes give 6
    // bytes of RGB and 8 of CMYK; in the three-component tests below, a count of 3 is one pixel.
    linear.Convert2RGB(row, 2, rgb);
    linear.Convert2CMYK(row, 2, k);
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 255, 255, 255}), std::vector<uint8_t>(rgb, rgb + 6));
    EXPECT_EQ(255, k[3]);
    EXPECT_EQ(0, k[7]);
}

TEST(CIEColorSpaceTest, CalRGBCalibratesColoursButNotRows) {
    ObjectFixture fx;
    const ColorSpace cs =
        Build(fx, "[/CalRGB << /WhitePoint [0.9505 1 1.089] /Gamma [2.2 2.2 2.2] /Matrix [0.4124 "
                  "0.2126 0.0193 0.3576 0.7152 0.1192 0.1805 0.0722 0.9505] >>]");
    EXPECT_EQ(ColorSpace::e_cal_rgb, cs.GetType());
    const double a = std::pow(0.5, 2.2), b = std::pow(0.25, 2.2), c = std::pow(0.75, 2.2);
    // Matrix is listed by component: its first three numbers are the X, Y and Z of A. X therefore
    // takes entries 1, 4 and 7, which are 0.4124, 0.3576 and 0.1805.
    const std::vector<double> ref =
        ReferenceRGB(0.4124 * a + 0.3576 * b + 0.1805 * c, 0.2126 * a + 0.7152 * b + 0.0722 * c,
                     0.0193 * a + 0.1192 * b + 0.9505 * c, 0.9505, 1, 1.089);
    ExpectRGB(cs, Color({0.5, 0.25, 0.75}), ref[0], ref[1], ref[2]);
    // Fixed reference values of the same colour.
    ExpectRGB(cs, Color({0.5, 0.25, 0.75}), 0.46653870169934547, 0.21759924479207124,
              0.7287363747234642);

    ColorValue grey;
    cs.Convert2Gray(Color({0.5, 0.25, 0.75}), grey); // from the components, uncalibrated
    // Gives 0.14675 + 0.1495 + 0.0855 = 0.38175. Going through the calibrated RGB would give a
    // different gray.
    EXPECT_NEAR(0.587 * 0.25 + 0.299 * 0.5 + 0.114 * 0.75, grey[0], kTolerance);
    cs.Convert2Gray(Color({2, 2, 2}), grey);
    EXPECT_EQ(1, grey[0]);

    uint8_t row[3] = {10, 20, 30};
    uint8_t out[3];
    // The bytes come out as they went in; gamma and matrix are applied to single colours only.
    cs.Convert2RGB(row, 3, out);
    EXPECT_EQ((std::vector<uint8_t>{10, 20, 30}), std::vector<uint8_t>(out, out + 3));
}

TEST(CIEColorSpaceTest, LabConvertsThroughXYZWithItsRange) {
    ObjectFixture fx;
    const ColorSpace lab = Build(fx, "[/Lab << /WhitePoint [0.9505 1 1.089] >>]");
    const ColorSpace other = Build(fx, "[/Lab << /WhitePoint [0.3 0.9 0.7] >>]");
    const ColorSpace narrow =
        Build(fx, "[/Lab << /WhitePoint [0.9505 1 1.089] /Range [-10 10 0 50] >>]");
    EXPECT_EQ(ColorSpace::e_lab, lab.GetType());
    ExpectRGB(lab, Color({50, 20, -30}), 0.4589935813133065, 0.39281699381523844,
              0.634168469232041);
    // With a and b at 0, L alone runs from black to the space's own white, so the white point must
    // not show in the result.
    for (const ColorSpace* cs : {&lab, &other}) {
        ExpectRGB(*cs, Color({100, 0, 0}), 1, 1, 1);
        ExpectRGB(*cs, Color({0, 0, 0}), 0, 0, 0);
    }
    // a = -120 is clamped to the Range's -100 first.
    ColorValue clamped, limit;
    lab.Convert2RGB(Color({50, -120, 10}), clamped);
    lab.Convert2RGB(Color({50, -100, 10}), limit);
    // Exact equality is right here: after the clamp both inputs are the same numbers and take the
    // same path.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(limit[i], clamped[i]);

    // A Range written high to low bounds a and b all the same.
    const ColorSpace reversed =
        Build(fx, "[/Lab << /WhitePoint [0.9505 1 1.089] /Range [10 -10 50 0] >>]");
    ColorValue from_reversed, from_narrow;
    // With bounds read as -10 to 10 and 0 to 50, -120 becomes -10 and 80 becomes 50, the very
    // colour given to the narrow space next.
    reversed.Convert2RGB(Color({50, -120, 80}), from_reversed);
    narrow.Convert2RGB(Color({50, -10, 50}), from_narrow);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(from_narrow[i], from_reversed[i]);

    std::vector<double> low, range;
    narrow.InitComponentRanges(low, range);
    EXPECT_EQ((std::vector<double>{0, -10, 0}), low);
    // The second list holds widths, not upper bounds: a runs from -10 to 10, which is 20, and b
    // from 0 to 50. L is fixed at 0 to 100.
    EXPECT_EQ((std::vector<double>{100, 20, 50}), range);

    // The row's L factor falls just short of 100/255: 255 gives 99.99999999999794.
    const uint8_t row[3] = {255, 0, 255};
    uint8_t out[3];
    narrow.Convert2RGB(row, 3, out);
    ColorValue expected;
    // Bytes are spread over the Range, so 0 for a means its lower bound, -10, and 255 for b its
    // upper one, 50.
    narrow.Convert2RGB(Color({255 * 0.39215686274509, -10, 50}), expected);
    // The row conversion cuts off the fraction instead of rounding, so a channel just below 1
    // gives 254 and not 255. This is where the slightly short L factor can show.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(static_cast<uint8_t>(expected[i] * 255), out[i]) << i;
    EXPECT_NE(100.0, 255 * 0.39215686274509);

    ColorValue grey, cmyk;
    lab.Convert2Gray(Color({50, 20, -30}), grey);
    // Unlike CalRGB, Lab takes its gray from the converted RGB, using the same three weights.
    EXPECT_NEAR(0.587 * 0.39281699381523844 + 0.299 * 0.4589935813133065 +
                    0.114 * 0.634168469232041,
                grey[0], kTolerance);
    lab.Convert2CMYK(Color({100, 0, 0}), cmyk);
    EXPECT_NEAR(0, cmyk[3], kTolerance);
}

// Bad parameters are reported while the space is being constructed, not at the first conversion.
// The cases cover a missing WhitePoint, arrays that end too early, a string among the numbers, and
// a bare name where an array with a dictionary is needed.
TEST(CIEColorSpaceTest, MissingOrShortParametersRefuseTheSpace) {
    struct Case {
        const char* body;
        const char* message;
    } cases[] = {
        {"[/CalGray << /Gamma 2 >>]", "The dictionary does not contain required key: WhitePoint"},
        {"[/Lab << >>]", "The dictionary does not contain required key: WhitePoint"},
        {"[/CalRGB << /WhitePoint [1 1] >>]", "Array::GetAt - Index is out of range"},
        {"[/CalRGB << /WhitePoint [1 1 1] /Matrix [1 0 0] >>]",
         "Array::GetAt - Index is out of range"},
        {"[/Lab << /WhitePoint [1 1 1] /Range [0 (x) 0 0] >>]",
         "GetNumber() can't be invoked on Obj of this type."},
        {"/CalGray", "GetAt() can't be invoked on Obj of this type."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        ObjectFixture fx;
        // Added outside the macro, so that a failure to parse the body cannot pass for the
        // expected error.
        const int num = fx.Add(c.body);
        EXPECT_RAISES_MSG(ColorSpace cs(fx.Get(num)), c.message);
    }
}
