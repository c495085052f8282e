/*
 * Builds soft-mask dictionaries in a one-page document and checks which of them SoftMask accepts
 * and what it reads from them. The group stream supplies the matrix, the box and, through its
 * colour space, the number of backdrop components, while the mask dictionary supplies the subtype,
 * the backdrop and the transfer function.
 */
#include "PDF/Content/SoftMask.h"

#include <gtest/gtest.h>

#include "PDF/ColorValue.h"
#include "PDF/Rect.h"
#include "PDF/ContentDoc.h"
#include "SDF/Objects/Obj.h"

namespace {

using plx::PDF::Rect;
using plx::PDF::SoftMask;

TEST(SoftMaskTest, ValidOnlyWithSubtypeGroupStreamAndGroupAttributes) {
    plx::test::ContentDoc doc;
    // Objects are numbered from 5 in the order they are added, so these dictionaries are 5, 6 and
    // 7, and their references 8, 9 and 10 point ahead to the streams below.
    const int luminosity_num =
        doc.Add("<< /S /Luminosity /G 8 0 R /BC [0.1 0.2 0.3] /TR /Identity >>");
    const int no_group_num = doc.Add("<< /S /Alpha /G 9 0 R >>");
    const int alpha_num = doc.Add("<< /S /Alpha /G 10 0 R /BC [0.5 0.5 0.5 0.5] >>");
    doc.AddStream("/Subtype /Form /Group << /S /Transparency /CS /DeviceCMYK >> "
                  "/Matrix [1 0 0 1 5 5] /BBox [0 0 10 10]",
                  "");
    doc.AddStream("/Subtype /Form", "");
    doc.AddStream("/Subtype /Form /Group << /S /Transparency /CS /DeviceCMYK >>", "");
    doc.Open("");
    const SoftMask luminosity(doc.Obj(luminosity_num));
    ASSERT_TRUE(luminosity.IsValid());
    EXPECT_FALSE(luminosity.IsAlpha());
    EXPECT_TRUE(luminosity.GetMatrix() == plx::Common::Matrix2D(1, 0, 0, 1, 5, 5));
    EXPECT_STREQ("Identity", luminosity.GetTransferFunct()->GetName());
    Rect box;
    EXPECT_TRUE(luminosity.GetBBox(box));
    plx::PDF::ColorValue color;
    // A nonzero start shows that the fourth component is really written.
    color[3] = 9;
    // Three numbers for a four-component group: four zeros.
    EXPECT_TRUE(luminosity.GetBackdropColor(color));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(0, color[i]);

    const SoftMask no_group(doc.Obj(no_group_num));
    EXPECT_FALSE(no_group.IsValid());
    EXPECT_EQ(nullptr, no_group.GetSDFObj());

    const SoftMask alpha(doc.Obj(alpha_num));
    ASSERT_TRUE(alpha.IsValid());
    EXPECT_TRUE(alpha.IsAlpha());
    EXPECT_TRUE(alpha.GetBackdropColor(color));
    EXPECT_DOUBLE_EQ(0.5, color[3]);

    EXPECT_FALSE(SoftMask(nullptr).IsValid());
}

} // namespace
