/*
 * Tests the entries shared by markup annotations and the quadrilaterals of text markups. Two
 * rectangles run through the Markup tests: Rect, and the content rectangle, which lies inside it
 * by the four distances in RD. A call that changes one has to keep the other in step, so the tests
 * read both entries back. The TextMarkup tests do the same for QuadPoints, which are handed out
 * counter-clockwise from the lower left and are mapped along when Rect changes.
 */
#include "PDF/Annots/Markup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "PDF/Annots/AnnotDoc.h"
#include "PDF/Annots/TextMarkups.h"
#include "PDF/ColorSpace.h"
#include "SDF/Objects/Obj.h"
#include "Support/Raises.h"

namespace {

using plx::PDF::Point;
using plx::PDF::QuadPoint;
using plx::PDF::Rect;
using plx::PDF::Annots::Markup;
using plx::PDF::Annots::TextMarkup;
using plx::test::Entry;

void ExpectRect(const Rect& expected, const Rect& actual) {
    EXPECT_DOUBLE_EQ(expected.x1, actual.x1);
    EXPECT_DOUBLE_EQ(expected.y1, actual.y1);
    EXPECT_DOUBLE_EQ(expected.x2, actual.x2);
    EXPECT_DOUBLE_EQ(expected.y2, actual.y2);
}

// Compares corner by corner, so the same four corners in another order fail. The trace adds the
// corner's index to the message.
void ExpectQuad(const QuadPoint& expected, const QuadPoint& actual) {
    const Point e[] = {expected.p1, expected.p2, expected.p3, expected.p4};
    const Point a[] = {actual.p1, actual.p2, actual.p3, actual.p4};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_DOUBLE_EQ(e[k].x, a[k].x);
        EXPECT_DOUBLE_EQ(e[k].y, a[k].y);
    }
}

TEST(MarkupTest, OpacityAndInteriorColor) {
    plx::test::AnnotDoc doc;
    const Markup bare(doc.Dict("<< >>"));
    EXPECT_DOUBLE_EQ(1.0, bare.GetOpacity());
    // Without IC there are no components, yet all four values can still be read as 0 and the
    // colour space is CMYK. Three components give RGB.
    EXPECT_EQ(0, bare.GetInteriorColorCompNum());
    const plx::PDF::ColorValue none = bare.GetInteriorColor();
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(0, none[i]);
    EXPECT_EQ(plx::PDF::ColorSpace::e_device_cmyk, bare.GetInteriorColorSpace().GetType());

    const Markup set(doc.Dict("<< /CA 0.25 /IC [0 0.5 1] >>"));
    EXPECT_DOUBLE_EQ(0.25, set.GetOpacity());
    EXPECT_EQ(3, set.GetInteriorColorCompNum());
    EXPECT_DOUBLE_EQ(0.5, set.GetInteriorColor()[1]);
    EXPECT_EQ(plx::PDF::ColorSpace::e_device_rgb, set.GetInteriorColorSpace().GetType());
    EXPECT_RAISES_IN(Markup(nullptr).GetOpacity(), "this->IsValid()", "Operation on invalid object",
                     "plx::PDF::Annots::Markup::GetOpacity");
}

TEST(MarkupTest, ContentRectangleAndRD) {
    plx::test::AnnotDoc doc;
    Markup markup(doc.Dict("<< /Rect [0 0 100 50] /RD [5 5 5 5] >>"));
    ExpectRect(Rect(5, 5, 95, 45), markup.GetContentRect());
    // An inner rectangle outside grows Rect first.
    markup.SetContentRect(Rect(-10, 5, 95, 45));
    EXPECT_EQ("[-10 0 100 50]", Entry(markup.GetSDFObj(), "Rect"));
    // RD holds the left, bottom, right and top distances: -10 - (-10) = 0, 5 - 0 = 5, 100 - 95 = 5
    // and 50 - 45 = 5.
    EXPECT_EQ("[0 5 5 5]", Entry(markup.GetSDFObj(), "RD"));
    // RD larger than the rectangle gives a normalised content rectangle.
    ExpectRect(Rect(40, 20, 60, 30),
               Markup(doc.Dict("<< /Rect [0 0 100 50] /RD [60 30 60 30] >>")).GetContentRect());
    // Without RD the content rectangle is Rect itself.
    ExpectRect(Rect(0, 0, 100, 50), Markup(doc.Dict("<< /Rect [0 0 100 50] >>")).GetContentRect());
}

TEST(MarkupTest, SetContentRectEndsOnNumbersThatNeverCompare) {
    plx::test::AnnotDoc doc;
    Markup markup(doc.Dict("<< /Rect [0 0 100 50] >>"));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Every ordered comparison with NaN is false, so growing Rect until the content fits could go
    // on for ever. What counts is that the call returns and writes four distances; their values
    // are left unchecked.
    markup.SetContentRect(Rect(nan, 5, 95, 45));
    EXPECT_EQ(4u, markup.GetSDFObj()->FindObj(plx::SDF::e_RD)->Size());
}

TEST(MarkupTest, ExpandRectKeepsTheContentRectangle) {
    plx::test::AnnotDoc doc;
    Markup markup(doc.Dict("<< /Rect [0 0 100 50] /RD [5 5 5 5] >>"));
    markup.ExpandRect(Rect(0, 0, 200, 50));
    EXPECT_EQ("[0 0 200 50]", Entry(markup.GetSDFObj(), "Rect"));
    // The content stays at (5, 5, 95, 45), so only the right distance changes, to 200 - 95 = 105.
    EXPECT_EQ("[5 5 105 5]", Entry(markup.GetSDFObj(), "RD"));
    Markup plain(doc.Dict("<< /Rect [0 0 100 50] >>"));
    // An annotation without RD is not given one, so its content rectangle grows together with
    // Rect.
    plain.ExpandRect(Rect(0, 0, 200, 50));
    EXPECT_EQ("none", Entry(plain.GetSDFObj(), "RD"));
}

TEST(MarkupTest, ChangeRectScalesTheContentRectangle) {
    plx::test::AnnotDoc doc;
    const struct {
        const char* dict;
        Rect to;
        const char* rect;
        const char* rd;
    } cases[] = {
        {"<< /Rect [0 0 100 50] /RD [5 5 5 5] >>", Rect(0, 0, 200, 100), "[0 0 200 100]",
         "[10 10 10 10]"},
        {"<< /Rect [0 0 100 50] /RD [5 5 5 5] >>", Rect(300, 200, 100, 100), "[100 100 300 200]",
         "[10 10 10 10]"},
        {"<< /Rect [0 0 100 50] >>", Rect(0, 0, 10, 10), "[0 0 10 10]", "none"},
        // An old rectangle without width or height: that side keeps its distances.
        {"<< /Rect [10 10 10 50] /RD [0 5 0 5] >>", Rect(0, 0, 30, 80), "[0 0 30 80]",
         "[0 10 30 10]"},
        {"<< /Rect [0 0 0 0] /RD [0 0 0 0] >>", Rect(0, 0, 30, 80), "[0 0 30 80]", "[0 0 30 80]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dict);
        Markup markup(doc.Dict(c.dict));
        // Doubling a rectangle of 100 by 50 moves the content edges 5 and 95 to 10 and 190, which
        // makes the distances 10. Swapped corners are put in order first. Where the old width is 0
        // the content stays 0 wide at the new left edge, so the right distance takes up the full
        // 30.
        markup.ChangeRectImpl(c.to);
        EXPECT_EQ(c.rect, Entry(markup.GetSDFObj(), "Rect"));
        EXPECT_EQ(c.rd, Entry(markup.GetSDFObj(), "RD"));
    }
}

TEST(TextMarkupTest, QuadPointCountAndOrder) {
    plx::test::AnnotDoc doc;
    const QuadPoint ccw{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const QuadPoint rect_ccw{{1, 2}, {3, 2}, {3, 4}, {1, 4}};
    const struct {
        const char* quads;
        int32_t count;
        QuadPoint first;
    } cases[] = {
        {"", 1, rect_ccw},
        {"/QuadPoints 5", 1, rect_ccw},
        {"/QuadPoints [0 10 10 10 0 0 10 0]", 1, ccw}, // upper-left first
        {"/QuadPoints [0 0 10 0 10 10 0 10]", 1, ccw}, // already counter-clockwise
        {"/QuadPoints [0 0 10 0 10 10 0 10 1 1 1 1]", 1, ccw},
        {"/QuadPoints [0 0 10 0 10 10]", 0, rect_ccw},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quads);
        const TextMarkup tm(doc.Dict(std::string("<< /Rect [3 4 1 2] ") + c.quads + " >>"));
        EXPECT_EQ(c.count, tm.GetQuadPointCount());
        // A missing entry, one that is not an array and an array of six numbers all fall back to
        // Rect, although the last one counts 0 quadrilaterals. The swapped corners 3 4 1 2 come
        // out as 1 2 3 4.
        ExpectQuad(c.first, tm.GetQuadPoint(0));
    }
    const TextMarkup tm(doc.Dict("<< /QuadPoints [0 0 10 0 10 10 0 10] >>"));
    EXPECT_RAISES(tm.GetQuadPoint(1), "false", "index out of bounds.");
    EXPECT_RAISES(tm.GetQuadPoint(-1), "false", "index out of bounds.");
}

TEST(TextMarkupTest, SetQuadPointPadsAndGrowsRect) {
    plx::test::AnnotDoc doc;
    TextMarkup tm(doc.Dict("<< /Rect [0 0 10 10] /QuadPoints [0 0 10 0 10 10 0 10] >>"));
    // One quadrilateral is stored, so index 1 is filled with zeros before index 2 is written. Rect
    // then grows to the new corner (30, 15).
    tm.SetQuadPoint(2, QuadPoint{{20, 0}, {30, 0}, {30, 15}, {20, 15}});
    EXPECT_EQ("[0 0 10 0 10 10 0 10 0 0 0 0 0 0 0 0 20 0 30 0 30 15 20 15]",
              Entry(tm.GetSDFObj(), "QuadPoints"));
    EXPECT_EQ("[0 0 30 15]", Entry(tm.GetSDFObj(), "Rect"));
}

TEST(TextMarkupTest, ChangeRectMapsTheQuadrilaterals) {
    plx::test::AnnotDoc doc;
    TextMarkup without(doc.Dict("<< /Rect [0 0 100 10] >>"));
    // With no QuadPoints the rectangle stands in for them, and the mapped result is written as a
    // new entry.
    without.ChangeRectImpl(Rect(0, 0, 200, 20));
    EXPECT_EQ("[0 0 200 0 200 20 0 20]", Entry(without.GetSDFObj(), "QuadPoints"));

    TextMarkup with(doc.Dict("<< /Rect [0 0 100 10] /QuadPoints [10 10 50 10 10 0 50 0] >>"));
    // The scale is 2 both ways, so x = 50 maps to 100 + 50 * 2 = 200 and y = 10 to 100 + 10 * 2 =
    // 120.
    with.ChangeRectImpl(Rect(100, 100, 300, 120));
    // Stored counter-clockwise from the lower left after the mapping.
    EXPECT_EQ("[120 100 200 100 200 120 120 120]", Entry(with.GetSDFObj(), "QuadPoints"));
    EXPECT_EQ("[100 100 300 120]", Entry(with.GetSDFObj(), "Rect"));

    TextMarkup flat(doc.Dict("<< /Rect [0 5 100 5] /QuadPoints [0 5 100 5 100 5 0 5] >>"));
    // A height of 0 gives no scale for y. Each y keeps its distance of 0 from the old lower edge,
    // so 5 becomes 0 and the quadrilateral stays flat.
    flat.ChangeRectImpl(Rect(0, 0, 100, 10));
    EXPECT_EQ("[0 0 100 0 100 0 0 0]", Entry(flat.GetSDFObj(), "QuadPoints"));
}

} // namespace
