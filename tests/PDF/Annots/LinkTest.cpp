/*
 * Tests how link annotations read, write and map their quadrilaterals, and what border their
 * appearance draws. Annotations are built from PDF source text, changed through Link, and read
 * back as text from the dictionary or the appearance stream. Most tests work on a dictionary
 * directly; the drawing test adds numbered objects first, then opens the document and fetches them
 * by number.
 */
#include "PDF/Annots/Link.h"

#include <gtest/gtest.h>

#include <string>

#include "PDF/Annots/AnnotDoc.h"
#include "SDF/Objects/Obj.h"
#include "Support/Raises.h"

namespace {

using plx::PDF::Point;
using plx::PDF::QuadPoint;
using plx::PDF::Rect;
using plx::PDF::Annots::Link;
using plx::test::AppearanceText;
using plx::test::Entry;

std::string QuadText(const QuadPoint& q) {
    std::string s;
    for (const Point& p : {q.p1, q.p2, q.p3, q.p4})
        s += std::to_string(p.x).substr(0, 5) + "," + std::to_string(p.y).substr(0, 5) + " ";
    return s;
}

TEST(LinkTest, QuadrilateralsOrTheInsetRectangle) {
    plx::test::AnnotDoc doc;
    const struct {
        const char* entries;
        int32_t count;
        const char* first;
    } cases[] = {
        {"", 1, "0.500,0.500 99.50,0.500 99.50,19.50 0.500,19.50 "},
        {"/Border [0 0 4]", 1, "2.000,2.000 98.00,2.000 98.00,18.00 2.000,18.00 "},
        // Stored order is kept (no reordering for links).
        {"/QuadPoints [0 10 10 10 0 0 10 0 5 5 5 5]", 1,
         "0.000,10.00 10.00,10.00 0.000,0.000 10.00,0.000 "},
        {"/QuadPoints [1 2 3 4 5 6 7]", 0, "0.500,0.500 99.50,0.500 99.50,19.50 0.500,19.50 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        // Without quadrilaterals the rectangle is moved in by half the border width: 0.5 for the
        // default width of 1, 2 for a width of 4. Twelve numbers hold one full quadrilateral, and
        // the four left over are ignored.
        const Link link(doc.Dict(std::string("<< /Rect [0 0 100 20] ") + c.entries + " >>"));
        EXPECT_EQ(c.count, link.GetQuadPointCount());
        // Index 0 can be read even when the count is 0: seven numbers make no quadrilateral, so
        // the inset rectangle comes back instead of an error.
        EXPECT_EQ(c.first, QuadText(link.GetQuadPoint(0)));
    }
    const Link stored(doc.Dict("<< /QuadPoints [1 2 3 4 5 6 7 8] >>"));
    EXPECT_RAISES(stored.GetQuadPoint(1), "false", "index out of bounds.");
}

TEST(LinkTest, SetQuadPointPadsWithZeros) {
    plx::test::AnnotDoc doc;
    Link link(doc.Dict("<< /Rect [0 0 10 10] >>"));
    // Quadrilaterals 0 and 1 do not exist yet, so 16 zeros go in front of the eight new numbers.
    link.SetQuadPoint(2, QuadPoint{{1, 2}, {3, 4}, {5, 6}, {7, 8}});
    EXPECT_EQ("[0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 2 3 4 5 6 7 8]",
              Entry(link.GetSDFObj(), "QuadPoints"));
    EXPECT_EQ("[0 0 10 10]", Entry(link.GetSDFObj(), "Rect")); // links do not grow to them
}

TEST(LinkTest, ChangeRectMapsQuadrilateralsInsideTheBorder) {
    plx::test::AnnotDoc doc;
    const struct {
        const char* dict;
        Rect to;
        const char* quads;
        const char* border;
    } cases[] = {
        // The old box inside the border of 2 is (1, 1, 101, 51): twice as large.
        {"<< /Rect [0 0 102 52] /Border [0 0 2] /QuadPoints [11 11 91 11 91 41 11 41] >>",
         Rect(0, 0, 200, 100), "[20 20 180 20 180 80 20 80]", "[0 0 2]"},
        // A new rectangle no higher than the border loses the border.
        {"<< /Rect [0 0 100 50] /Border [0 0 3] /QuadPoints [0 0 100 0 100 50 0 50] >>",
         Rect(0, 0, 100, 2), "[0 0 100 0 100 2 0 2]", "[0 0 0]"},
        // An old rectangle of no size: the quadrilaterals keep their offsets.
        {"<< /Rect [10 10 10 10] /Border [0 0 0] /QuadPoints [10 10 10 10 10 10 10 10] >>",
         Rect(0, 0, 50, 50), "[0 0 0 0 0 0 0 0]", "[0 0 0]"},
        {"<< /Rect [0 0 10 10] >>", Rect(5, 5, 1, 1), "none", "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dict);
        Link link(doc.Dict(c.dict));
        // In the first case x = 11 maps to (11 - 1) * 2 = 20, counted from the new rectangle's own
        // edge. In the second the border is gone before the old box is taken, so y = 50 maps to 50
        // * 2 / 50 = 2.
        link.ChangeRectImpl(c.to);
        EXPECT_EQ(c.quads, Entry(link.GetSDFObj(), "QuadPoints"));
        EXPECT_EQ(c.border, Entry(link.GetSDFObj(), "Border"));
        // The last case passes its corners swapped, and the stored rectangle must come back in
        // order, with x2 = 5 and not 1.
        Rect to = c.to;
        to.Normalize();
        const Rect r = link.GetRect();
        EXPECT_DOUBLE_EQ(to.x2, r.x2);
        EXPECT_DOUBLE_EQ(to.y2, r.y2);
    }
}

TEST(LinkTest, AppearanceStrokesTheBorderAroundEachQuadrilateral) {
    plx::test::AnnotDoc doc;
    const int plain = doc.Add("<< /Subtype /Link /Rect [0 0 100 20] /Border [0 0 2] /C [1 0 0] >>");
    const int underline = doc.Add("<< /Subtype /Link /Rect [0 0 100 20] /BS << /S /U /W 1 >> >>");
    // Quadrilaterals reaching out of the rectangle grow it by half the border width.
    const int outside = doc.Add("<< /Subtype /Link /Rect [0 0 40 20] /Border [0 0 2] /C [0.5] "
                                "/QuadPoints [10 10 50 10 50 30 10 30] >>");
    const int no_border = doc.Add("<< /Subtype /Link /Rect [0 0 40 20] /Border [0 0 0] >>");
    doc.Open();
    Link a(doc.Obj(plain)), b(doc.Obj(underline)), c(doc.Obj(outside)), d(doc.Obj(no_border));
    // The stroke runs half its width inside the edge, so a width of 2 starts at 1 1. The underline
    // style draws just the bottom edge, and a width of 0 leaves the annotation without an
    // appearance.
    for (Link* link : {&a, &b, &c, &d}) link->RefreshAppearanceImpl();
    EXPECT_EQ("1 0 0 RG\n2 w\n1 1 m\n99 1 l\n99 19 l\n1 19 l\nh\nS\n", AppearanceText(a));
    EXPECT_EQ("[0 0 100 20]", Entry(a.GetSDFObj(), "Rect"));
    EXPECT_EQ("[0 0 100 20]", Entry(a.GetAppearance(), "BBox"));
    EXPECT_EQ("0 0 0 1 K\n0.5 0.5 m\n99.5 0.5 l\nh\nS\n", AppearanceText(b));
    EXPECT_EQ("[0 0 51 31]", Entry(c.GetSDFObj(), "Rect"));
    EXPECT_EQ("[0 0 51 31]", Entry(c.GetAppearance(), "BBox"));
    EXPECT_EQ("none", AppearanceText(d));
    // A second refresh rewrites the same stream.
    plx::SDF::Obj* stream = a.GetAppearance();
    a.RefreshAppearanceImpl();
    EXPECT_EQ(stream, a.GetAppearance());
}

} // namespace
