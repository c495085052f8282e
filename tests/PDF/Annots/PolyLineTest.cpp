/*
 * Tests polylines and polygons from their vertex list to the drawn path. Constructing a PolyLine
 * already changes a dictionary that lacks Vertices; later calls pad, map or draw the vertices.
 * Drawn paths are compared as lists of operators with their numbers, so the order of the segments
 * counts. A longer polyline draws its first and last segments apart, each with its ending, and
 * then the rest as one path; a polygon is a single closed path.
 */
#include "PDF/Annots/PolyLine.h"

#include <gtest/gtest.h>

#include <string>

#include "PDF/Annots/AnnotDoc.h"
#include "PDF/Annots/ContentOps.h"
#include "PDF/Annots/Polygon.h"
#include "Support/Raises.h"

namespace {

using plx::PDF::Point;
using plx::PDF::Rect;
using plx::PDF::Annots::Polygon;
using plx::PDF::Annots::PolyLine;
using plx::test::AppearancePathOps;
using plx::test::Entry;
using plx::test::ExpectOps;

TEST(PolyLineTest, DictionaryWithoutVerticesGetsTheOrigin) {
    plx::test::AnnotDoc doc;
    for (const char* subtype : {"PolyLine", "Polygon"}) {
        SCOPED_TRACE(subtype);
        // The constructor itself writes the vertex (0, 0) and grows Rect from [5 5 9 9] to take it
        // in, before any other call is made.
        PolyLine poly(doc.Dict(std::string("<< /Subtype /") + subtype + " /Rect [5 5 9 9] >>"));
        EXPECT_EQ("[0 0]", Entry(poly.GetSDFObj(), "Vertices"));
        EXPECT_EQ("[0 0 9 9]", Entry(poly.GetSDFObj(), "Rect"));
        EXPECT_EQ("none", Entry(poly.GetSDFObj(), "L"));
    }
}

TEST(PolyLineTest, VerticesAreReadAndPadded) {
    plx::test::AnnotDoc doc;
    PolyLine odd(doc.Dict("<< /Vertices [1 2 3 4 5] >>"));
    // Five numbers make two vertices; the odd one at the end is ignored.
    EXPECT_EQ(2u, odd.GetVertexCount());
    EXPECT_EQ(3, odd.GetVertex(1).x);
    EXPECT_RAISES(odd.GetVertex(2), "false", "PolyLine::GetVertex(): vertex index out of bounds.");

    PolyLine fresh(doc.Dict("<< /Rect [0 0 1 1] >>"));
    // The constructor has stored vertex 0 by now, so 1 and 2 are filled with zeros before vertex 3
    // is written. Rect grows to the new point without room for a border.
    fresh.SetVertex(3, Point{7, 8});
    EXPECT_EQ("[0 0 0 0 0 0 7 8]", Entry(fresh.GetSDFObj(), "Vertices"));
    EXPECT_EQ("[0 0 7 8]", Entry(fresh.GetSDFObj(), "Rect"));
    EXPECT_RAISES(PolyLine(nullptr).GetVertexCount(), "this->IsValid()",
                  "Operation on invalid object");
}

TEST(PolyLineTest, RectangleChangeMapsVerticesInsideTheBorder) {
    struct Case {
        const char* name;
        const char* entries;
        Rect to;
        const char* vertices;
        const char* border;
    };
    const Case cases[] = {
        // Inset rectangles [1 1 99 99] and [1 1 50 50]: scale 0.5.
        {"inset",
         "/Rect [0 0 100 100] /Vertices [50 50] /Border [0 0 2]",
         {0, 0, 51, 51},
         "[25.5 25.5]",
         "[0 0 2]"},
        // A new rectangle no wider than the border drops the border.
        {"too narrow",
         "/Rect [0 0 100 100] /Vertices [50 50] /Border [0 0 2]",
         {0, 0, 1.5, 51},
         "[0.75 25.5]",
         "[0 0 0]"},
        // An old rectangle of no width: x is moved, not scaled.
        {"no width",
         "/Rect [0 0 0 100] /Vertices [0 0 0 100] /Border [0 0 0]",
         {10, 10, 50, 60},
         "[10 10 10 60]",
         "[0 0 0]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plx::test::AnnotDoc doc;
        PolyLine poly(doc.Dict(std::string("<< /Subtype /PolyLine ") + c.entries + " >>"));
        // Inset: 1 + (50 - 1) * 0.5 = 25.5. Too narrow: 1.5 is less than the border of 2, so the
        // whole rectangles are used and x becomes 50 * 1.5 / 100 = 0.75. No width: x keeps its
        // distance of 0 from the left edge and lands on 10, while y = 100 becomes 10 + 100 * 0.5 =
        // 60.
        poly.ChangeRectImpl(c.to);
        EXPECT_EQ(c.vertices, Entry(poly.GetSDFObj(), "Vertices"));
        EXPECT_EQ(c.border, Entry(poly.GetSDFObj(), "Border"));
        // In PDF a BS entry takes precedence over Border, so the dropped width has to appear there
        // as well.
        if (std::string(c.name) == "too narrow") {
            EXPECT_NE(std::string::npos, Entry(poly.GetSDFObj(), "BS").find("/W 0"));
        }
    }
    plx::test::AnnotDoc doc;
    PolyLine empty(doc.Dict("<< /Rect [0 0 100 100] /Vertices [] >>"));
    // With no vertices there is nothing to map, and the call leaves even Rect as it was.
    empty.ChangeRectImpl(Rect(0, 0, 5, 5));
    EXPECT_EQ("[0 0 100 100]", Entry(empty.GetSDFObj(), "Rect"));
}

// The document belongs to the caller, because the tests go on reading the annotation after this
// returns. Rect starts at 1 by 1, smaller than the drawings.
PolyLine RefreshedPolyLine(plx::test::AnnotDoc& doc, const std::string& entries) {
    return plx::test::RefreshedAnnot<PolyLine>(doc, "<< /Subtype /PolyLine /Rect [0 0 1 1] " +
                                                        entries + " >>");
}

TEST(PolyLineTest, OneVertexGetsNoAppearanceAndTwoAreDrawnLikeALine) {
    plx::test::AnnotDoc one;
    EXPECT_EQ("none", plx::test::AppearanceText(RefreshedPolyLine(one, "/C [0] /Vertices [5 5]")));
    plx::test::AnnotDoc two;
    // Two vertices are stroked as two halves from the middle (50, 0) outwards, not as one segment.
    ExpectOps(
        {{"m", {50, 0}}, {"l", {0, 0}}, {"S", {}}, {"m", {50, 0}}, {"l", {100, 0}}, {"S", {}}},
        AppearancePathOps(RefreshedPolyLine(two, "/C [0] /Vertices [0 0 100 0]")));
}

TEST(PolyLineTest, EndingsOnTheOuterSegmentsAndOnePathBetween) {
    // The arrow's arms are 7 long at 30 degrees to the segment: 7 * cos 30 = 6.06 along it and 7 *
    // sin 30 = 3.5 across it.
    const double c = 7 * 0.8660254;
    plx::test::AnnotDoc doc;
    const PolyLine poly = RefreshedPolyLine(
        doc, "/C [0] /Vertices [0 0 10 0 20 10 30 0 40 0] /LE [/OpenArrow /None]");
    ExpectOps({{"m", {10, 0}},
               {"l", {0, 0}},
               {"m", {c, 3.5}},
               {"l", {0, 0}},
               {"l", {c, -3.5}},
               {"S", {}},
               {"m", {30, 0}},
               {"l", {40, 0}},
               {"S", {}},
               {"m", {10, 0}},
               {"l", {20, 10}},
               {"l", {30, 0}},
               {"S", {}}},
              AppearancePathOps(poly));
    const Rect rect = poly.GetRect();
    // The arrow reaches down to -3.5, and the vertex at y = 10 needs half the default border of 1
    // above it. The bounds are one-sided, so Rect may be larger.
    EXPECT_LE(rect.y1, -3.5);
    EXPECT_GE(rect.y2, 10.5);
}

TEST(PolyLineTest, MiddlePathIsFilledAsTheEndingsLeftTheBuilder) {
    // Plain endings keep the interior fill of the shared state.
    plx::test::AnnotDoc doc;
    const PolyLine poly =
        RefreshedPolyLine(doc, "/C [0] /IC [1 0 0] /Vertices [0 0 10 0 20 10 30 0]");
    const auto ops = AppearancePathOps(poly);
    // Calling back() on an empty vector is undefined, so the test has to stop here if nothing was
    // drawn.
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ("B", ops.back().op);
}

TEST(PolyLineTest, PolygonIsOneClosedPathInANewStream) {
    struct Case {
        const char* colours;
        const char* paint;
    };
    const Case cases[] = {
        {"/C [0 0 1] /IC [1 0 0]", "B"},
        {"/IC [1 0 0]", "f"},
        {"/C [0 0 1]", "S"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colours);
        plx::test::AnnotDoc doc;
        const int old = doc.AddStream("", "0 0 m S");
        const int n = doc.Add(std::string("<< /Subtype /Polygon /Rect [0 0 10 10] "
                                          "/Vertices [0 0 10 0 10 10] /AP << /N ") +
                              std::to_string(old) + " 0 R >> " + c.colours + " >>");
        doc.Open();
        Polygon polygon(doc.Obj(n));
        polygon.RefreshAppearanceImpl();
        // The refresh puts another stream object under N instead of rewriting the old one, so the
        // object numbers must differ.
        EXPECT_NE(doc.Obj(old)->GetObjNum(), polygon.GetAppearance()->GetObjNum());
        ExpectOps({{"m", {0, 0}}, {"l", {10, 0}}, {"l", {10, 10}}, {"h", {}}, {c.paint, {}}},
                  AppearancePathOps(polygon));
    }
}

} // namespace
