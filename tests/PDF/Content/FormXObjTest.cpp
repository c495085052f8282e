/*
 * Checks what FormXObj reads from a form's dictionary: box, matrix, and transparency group with
 * its colour space, including the answers for absent or unsuitable entries. Each test adds its
 * streams first, then opens the document and fetches them by number.
 */
#include "PDF/Content/FormXObj.h"

#include <gtest/gtest.h>

#include <string>

#include "PDF/ColorSpace.h"
#include "PDF/ContentDoc.h"
#include "PDF/Rect.h"
#include "SDF/Objects/Obj.h"
#include "Support/Raises.h"

namespace {

using plx::PDF::ColorSpace;
using plx::PDF::FormXObj;
using plx::PDF::Rect;

TEST(FormXObjTest, FormWithoutGroupOrMatrix) {
    plx::test::ContentDoc doc;
    const int num = doc.AddStream("/Subtype /Form /BBox [0 0 612 792 1]", "");
    doc.Open("");
    const FormXObj form(doc.Obj(num));
    Rect box;
    // A /BBox of five numbers gives false, yet the box is still filled from the first four.
    EXPECT_FALSE(form.GetBBox(box));
    EXPECT_DOUBLE_EQ(612, box.x2);
    EXPECT_DOUBLE_EQ(792, box.y2);
    bool isolated = true, knockout = true;
    EXPECT_FALSE(form.IsTransparencyGroup(isolated, knockout));
    // Without a group the colour space falls back to DeviceCMYK, while the kind is whatever
    // default the caller passed.
    EXPECT_EQ(ColorSpace::e_device_cmyk, form.GetGroupColorSpace().GetType());
    EXPECT_EQ(7, form.GetGroupColorSpaceKind(7));
    EXPECT_TRUE(form.GetMatrix() == plx::Common::Matrix2D());
}

TEST(FormXObjTest, TransparencyGroupAttributes) {
    plx::test::ContentDoc doc;
    const int num = doc.AddStream("/Subtype /Form /BBox [1 2 3 4] /Matrix [2 0 0 2 10 20] "
                                  "/Group << /S /Transparency /I true /K 5 /CS /DeviceRGB >>",
                                  "");
    doc.AddStream("/Subtype /Form /Group << /S /Other /CS /DeviceGray >>", "");
    doc.Open("");
    const FormXObj form(doc.Obj(num));
    Rect box;
    EXPECT_TRUE(form.GetBBox(box));
    bool isolated = false, knockout = false;
    EXPECT_TRUE(form.IsTransparencyGroup(isolated, knockout));
    EXPECT_TRUE(isolated);
    EXPECT_FALSE(knockout); // not a boolean: left alone
    EXPECT_EQ(4, form.GetGroupColorSpaceKind(0));
    EXPECT_TRUE(form.GetMatrix() == plx::Common::Matrix2D(2, 0, 0, 2, 10, 20));
    const FormXObj other(doc.Obj(num + 1));
    EXPECT_FALSE(other.IsTransparencyGroup(isolated, knockout));
    // A group whose /S is not /Transparency is ignored as a whole, so its /CS does not count and
    // the default 9 comes back.
    EXPECT_EQ(9, other.GetGroupColorSpaceKind(9));
}

} // namespace
