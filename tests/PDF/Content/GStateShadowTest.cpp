#include "PDF/Content/GStateShadow.h"

#include <gtest/gtest.h>

#include <vector>

#include "PDF/ColorSpace.h"
#include "PDF/ColorValue.h"
#include "PDF/Font.h"
#include "PDF/Content/GStateImpl.h"

namespace {

using plx::Common::Matrix2D;
using plx::PDF::ColorSpace;
using plx::PDF::GStateImpl;
using plx::PDF::GStateShadow;

TEST(GStateShadowTest, OwnValuesHideTheSourceUntilTheNextAttach) {
    GStateImpl source;
    source.SetLineWidth(2.5);
    source.SetFont(plx::PDF::Font(), 9);
    source.SetStrokeColor(plx::PDF::ColorValue());
    GStateShadow shadow;
    shadow.Attach(&source);
    EXPECT_EQ(2.5, shadow.GetLineWidth());
    shadow.SetLineWidth(4);
    EXPECT_EQ(4, shadow.GetLineWidth());
    EXPECT_EQ(2.5, source.GetLineWidth());
    shadow.SetFont(plx::PDF::Font(), 12);
    EXPECT_EQ(12, shadow.GetFontSize());
    // A colour space set on the shadow does not reset the source's colour.
    shadow.SetStrokeColorSpace(ColorSpace::CreateDeviceRGB());
    EXPECT_EQ(&source.GetStrokeColor(), &shadow.GetStrokeColor());
    shadow.SetDashPattern({3, 2}, 1);
    std::vector<double> dashes;
    shadow.GetDashes(dashes);
    EXPECT_EQ((std::vector<double>{3, 2}), dashes);
    EXPECT_EQ(1, shadow.GetPhase());
    shadow.SetSoftMask(nullptr);
    EXPECT_EQ(&source.GetSoftMaskTransform(), &shadow.GetSoftMaskTransform());

    GStateImpl other;
    shadow.Attach(&other);
    EXPECT_EQ(1, shadow.GetLineWidth());
    shadow.GetDashes(dashes);
    EXPECT_TRUE(dashes.empty());
}

TEST(GStateShadowTest, TransformationStartsFromTheSources) {
    GStateImpl source;
    source.Concat(2, 0, 0, 2, 0, 0);
    GStateShadow shadow;
    shadow.Attach(&source, &source.GetCTM());
    shadow.SetTransform(1, 0, 0, 1, 0, 0);
    EXPECT_TRUE(shadow.GetCTM() == Matrix2D());
    shadow.ResetTransform();
    EXPECT_TRUE(shadow.GetTransform() == source.GetTransform());

    // Nothing of an earlier attachment carries over into the next one.
    GStateImpl next;
    next.Concat(1, 0, 0, 1, 3, 4);
    shadow.Attach(&next, &next.GetCTM());
    shadow.Concat(1, 0, 0, 1, 1, 1);
    EXPECT_TRUE(shadow.GetCTM() == Matrix2D(1, 0, 0, 1, 4, 5));
    EXPECT_TRUE(next.GetCTM() == Matrix2D(1, 0, 0, 1, 3, 4));
}

} // namespace
