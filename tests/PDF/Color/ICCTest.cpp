/*
 * Checks ICC-based spaces when no colour-management module is present. No profile is loaded then,
 * so colours and rows go through an alternate space: the one named in the profile stream's
 * dictionary or the predefined device space for N components. The tests build spaces over dummy
 * profile streams and compare them with that device space or with fixed values. They also cover
 * the limits on N, alternates whose component count differs, the Range entry, issue recording and
 * an alternate that leads back to the space itself.
 */
#include "PDF/Color/ICC.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PDF/ColorSpace.h"
#include "PDF/ColorValue.h"
#include "PDF/ObjectFixture.h"
#include "SDF/DocBase.h"
#include "Support/Raises.h"

using plx::PDF::ColorSpace;
using plx::PDF::ColorValue;
using plx::PDF::Color::ICC;
using plx::test::ObjectFixture;

namespace {

// An ICCBased array over a profile stream with the given dictionary entries; the profile
// bytes do not matter without a colour-management module.
ColorSpace BuildICC(ObjectFixture& fx, const std::string& entries) {
    // The stream is added before the array, which needs its number. The handle is built on objects
    // of fx, so fx must outlive it.
    const int stream = fx.AddStream(entries, "not a profile");
    return ColorSpace(fx.Get(fx.Add("[/ICCBased " + std::to_string(stream) + " 0 R]")));
}

} // namespace

TEST(ICCTest, WithoutAlternateConvertsLikeTheDeviceSpaceOfItsComponentCount) {
    // Only 1, 3 and 4 components have a predefined device space to fall back on.
    struct Case {
        int n;
        ColorSpace (*device)();
    } cases[] = {{1, &ColorSpace::CreateDeviceGray},
                 {3, &ColorSpace::CreateDeviceRGB},
                 {4, &ColorSpace::CreateDeviceCMYK}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        ObjectFixture fx;
        const ColorSpace icc = BuildICC(fx, "/N " + std::to_string(c.n));
        const ColorSpace device = c.device();
        EXPECT_EQ(ColorSpace::e_icc, icc.GetType());
        EXPECT_EQ(c.n, icc.GetComponentNum());
        // The alternate is the shared predefined space itself, not an equal copy, so the results
        // below can be compared exactly.
        EXPECT_EQ(device.GetImpl(), icc.GetAlternateColorSpace().GetImpl());
        EXPECT_EQ(nullptr, static_cast<ICC*>(icc.GetImpl())->GetProfile());

        ColorValue in, a, b;
        // The components differ (0.2, 0.4, 0.6, 0.8), so swapped channels would show.
        for (int i = 0; i < c.n; ++i) in[i] = 0.2 * (i + 1);
        icc.Convert2RGB(in, a);
        device.Convert2RGB(in, b);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(b[i], a[i]);
        icc.Convert2CMYK(in, a);
        device.Convert2CMYK(in, b);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(b[i], a[i]);
        icc.Convert2Gray(in, a);
        device.Convert2Gray(in, b);
        EXPECT_EQ(b[0], a[0]);

        std::vector<uint8_t> row(static_cast<size_t>(c.n) * 2);
        // For four components the last byte is 40 * 7 + 3 = 283, which the cast wraps to 27. Any
        // byte is a valid sample, so that does no harm.
        for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(40 * i + 3);
        // Two RGB pixels fill only six of the eight bytes. Both buffers start as zeros, so the
        // unused tail compares equal.
        std::vector<uint8_t> x(8), y(8);
        icc.Convert2RGB(row.data(), static_cast<uint32_t>(row.size()), x.data());
        device.Convert2RGB(row.data(), static_cast<uint32_t>(row.size()), y.data());
        EXPECT_EQ(y, x);

        ColorValue init;
        init[0] = init[1] = init[2] = init[3] = 9;
        icc.InitColor(init);
        // InitColor does not go through the alternate: with four components all are 0, whereas
        // DeviceCMYK sets its black to 1.
        for (int i = 0; i < c.n; ++i) EXPECT_EQ(0, init[i]);
    }
}

TEST(ICCTest, ComponentCountsWithoutAPredefinedSpaceNeedAnAlternate) {
    ObjectFixture fx;
    // A count of 2 lies within the range but has no predefined space, so it fails only for want of
    // an alternate. Counts of 0 and 40 fail the range check, and naming an alternate does not save
    // the 40.
    EXPECT_RAISES(BuildICC(fx, "/N 2"), "false", "N in ICC must be 1, 3, or 4");
    EXPECT_RAISES(BuildICC(fx, "/N 0"), "m_n>=1 && m_n<=kMaxComponents", "N in ICC is out of range");
    EXPECT_RAISES(BuildICC(fx, "/N 40 /Alternate /DeviceGray"), "m_n>=1 && m_n<=kMaxComponents",
                  "N in ICC is out of range");
    // N is required even when an alternate is given; it is not derived from the alternate's count.
    EXPECT_RAISES(BuildICC(fx, "/Alternate /DeviceGray"), "false",
                  "The dictionary does not contain required key: N");

    // An alternate of fewer components converts colours and still cuts rows by N.
    const ColorSpace two = BuildICC(fx, "/N 2 /Alternate /DeviceGray");
    EXPECT_EQ(2, two.GetComponentNum());
    EXPECT_EQ(ColorSpace::e_device_gray, two.GetAlternateColorSpace().GetType());
    // With N = 2 the pixels are (0, 99) and (255, 99). The gray alternate gets the first byte of
    // each and the 99s are skipped; cutting the row by the alternate's count would give four
    // pixels and overrun out.
    const uint8_t row[4] = {0, 99, 255, 99};
    uint8_t out[6];
    two.Convert2RGB(row, 4, out);
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 255, 255, 255}), std::vector<uint8_t>(out, out + 6));

    // An alternate of more components than N would read past the colour: N's own
    // predefined space stands in.
    const ColorSpace rgb = BuildICC(fx, "/N 3 /Alternate /DeviceCMYK");
    EXPECT_EQ(ColorSpace::e_device_rgb, rgb.GetAlternateColorSpace().GetType());

    // More than four components, through a DeviceN alternate of as many.
    const int tint = fx.AddStream("/FunctionType 4 /Domain [0 1 0 1 0 1 0 1 0 1] /Range [0 1]",
                                  "{ add add add add 5 div }");
    const int devn =
        fx.Add("[/DeviceN [/A /B /C /D /E] /DeviceGray " + std::to_string(tint) + " 0 R]");
    const ColorSpace five =
        BuildICC(fx, "/N 5 /Alternate " + std::to_string(devn) + " 0 R /Range [0 1 0 1 0 1 0 1 0 2]");
    std::vector<double> low, range;
    five.InitComponentRanges(low, range);
    EXPECT_EQ((std::vector<double>{0, 0, 0, 0, 0}), low);
    EXPECT_EQ((std::vector<double>{1, 1, 1, 1, 2}), range);
    ColorValue c, grey;
    // Five components do not fit the inline storage, so the colour has to be resized before it is
    // filled.
    c.Resize(5);
    for (int i = 0; i < 5; ++i) c[i] = 0.5;
    five.Convert2Gray(c, grey);
    // The tint function averages its five inputs, so 5 * 0.5 / 5 gives 0.5 again.
    EXPECT_EQ(0.5, grey[0]);
    five.InitColor(c);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(0, c[i]);
}

TEST(ICCTest, RangeGivesLowValuesAndWidthsAndAProfileStreamMayStandAlone) {
    ObjectFixture fx;
    // Range holds pairs of minimum and maximum, while the second vector returns widths: -128 to
    // 127 gives low -128 and width 127 + 128 = 255.
    const ColorSpace lab_like = BuildICC(fx, "/N 3 /Range [0 100 -128 127 -128 127]");
    std::vector<double> low, range;
    lab_like.InitComponentRanges(low, range);
    EXPECT_EQ((std::vector<double>{0, -128, -128}), low);
    EXPECT_EQ((std::vector<double>{100, 255, 255}), range);

    const int stream = fx.AddStream("/N 1", "x");
    // The handle is built from the stream itself, with no ICCBased array around it.
    const ColorSpace direct(fx.Get(stream));
    EXPECT_EQ(ColorSpace::e_icc, direct.GetType());
    EXPECT_EQ(1, direct.GetComponentNum());
}

TEST(ICCTest, RecordingIssuesWithoutAModuleRecordsNothing) {
    ObjectFixture fx;
    const int stream = fx.AddStream("/N 3", "x");
    const int array = fx.Add("[/ICCBased " + std::to_string(stream) + " 0 R]");
    plx::SDF::DocBase* doc = fx.Get(array)->GetDocBase();
    // Set before the space is built, so that the level is in force during its construction.
    doc->SetIssueLevel(3);
    const ColorSpace cs(fx.Get(array));
    EXPECT_EQ(3, cs.GetComponentNum());
    EXPECT_FALSE(doc->GetIssueRecorder().HasIssue(232));
    EXPECT_FALSE(doc->GetIssueRecorder().HasIssue(233));
}

TEST(ICCTest, AlternateThatIsTheSpaceItselfRaisesInsteadOfRecursing) {
    ObjectFixture fx;
    // Object 1 is the profile stream, object 2 the array that names it as its alternate.
    const int stream = fx.AddStream("/N 3 /Alternate 2 0 R", "x");
    const int array = fx.Add("[/ICCBased " + std::to_string(stream) + " 0 R]");
    // The stream's text names object 2 before that object exists. If the numbering changed, the
    // alternate would no longer lead back to this array and the check below would test something
    // else.
    ASSERT_EQ(2, array);
    // The array leads to the stream, whose alternate is the array again, so only the nesting limit
    // stops the construction.
    EXPECT_RAISES(ColorSpace cs(fx.Get(array)), "nesting<kMaxNesting",
                  "Color spaces are nested too deeply.");
}
