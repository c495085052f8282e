/*
 * Checks ink annotations, whose /InkList holds one flat array of x and y numbers per stroke.
 * Points are read and written on loose dictionaries, and setting one also grows /Rect. The
 * appearance tests go through Refreshed and compare the path operators and the rectangle that come
 * out of it. The remaining tests map the points to a new rectangle and split a stroke in two where
 * an eraser's quad cuts it.
 */
#include "PDF/Annots/Ink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PDF/Annots/AnnotDoc.h"
#include "PDF/Annots/ContentOps.h"
#include "Support/Raises.h"

namespace {

using plx::PDF::Point;
using plx::PDF::QuadPoint;
using plx::PDF::Rect;
using plx::PDF::Annots::Ink;
using plx::test::AppearancePathOps;
using plx::test::Entry;
using plx::test::ExpectOps;

TEST(InkTest, PointsAreReadAndWritten) {
    plx::test::AnnotDoc doc;
    Ink ink(doc.Dict("<< /Rect [0 0 1 1] >>"));
    EXPECT_EQ(0u, ink.GetPathCount());
    EXPECT_EQ(0, ink.GetPoint(0, 0).x);
    // Writing far out fills the gap: strokes 0 and 1 are added empty, and point 0 of stroke 2
    // becomes 0 0. The rectangle [0 0 1 1] grows to take in (7, 8).
    ink.SetPoint(2, 1, Point{7, 8});
    EXPECT_EQ("[[] [] [0 0 7 8]]", Entry(ink.GetSDFObj(), "InkList"));
    EXPECT_EQ("[0 0 7 8]", Entry(ink.GetSDFObj(), "Rect"));
    EXPECT_EQ(3u, ink.GetPathCount());
    EXPECT_EQ(2u, ink.GetPointCount(2));
    // A stroke or point past the end reads as zero and does not raise.
    EXPECT_EQ(0u, ink.GetPointCount(7));
    EXPECT_EQ(8, ink.GetPoint(2, 1).y);
    EXPECT_EQ(0, ink.GetPoint(2, 5).y);

    // An entry that is not a stroke gets a new stroke before it.
    Ink number(doc.Dict("<< /Rect [0 0 1 1] /InkList [5] >>"));
    number.SetPoint(0, 0, Point{1, 1});
    EXPECT_EQ("[[1 1] 5]", Entry(number.GetSDFObj(), "InkList"));
    // The number 5 has moved to index 1, where it counts as a stroke without points.
    EXPECT_EQ(0u, number.GetPointCount(1));

    // Three numbers make one whole point. Point 1 has an x but no y, and such a half point raises,
    // unlike a point that is missing altogether.
    Ink odd(doc.Dict("<< /InkList [[1 2 3]] >>"));
    EXPECT_EQ(1u, odd.GetPointCount(0));
    EXPECT_THROW(odd.GetPoint(0, 1), plx::Common::Exception);
    EXPECT_RAISES(Ink(nullptr).GetPathCount(), "this->IsValid()", "Operation on invalid object");
}

// The eraser's geometry as the annotation offers it: the corners replace what the list
// held, a segment of no length is widened along x, and an invalid annotation refuses.
TEST(InkTest, EraserRectanglesAroundSegmentsAndPoints) {
    plx::test::AnnotDoc doc;
    const Ink ink(doc.Dict("<< /Subtype /Ink >>"));
    // Five stale corners show that the list is cut down to four and not just overwritten in place.
    std::vector<Point> corners{{9, 9}, {9, 9}, {9, 9}, {9, 9}, {9, 9}};
    ink.GetRectangleCoordinates(corners, Point{0, 0}, Point{10, 0}, 1);
    const std::vector<Point> around{{-1, -1}, {11, -1}, {11, 1}, {-1, 1}};
    ASSERT_EQ(around.size(), corners.size());
    for (size_t i = 0; i < around.size(); ++i) {
        EXPECT_DOUBLE_EQ(around[i].x, corners[i].x) << i;
        EXPECT_DOUBLE_EQ(around[i].y, corners[i].y) << i;
    }
    ink.GetRectangleCoordinates(corners, Point{0, 0}, Point{0, 0}, 1);
    ASSERT_EQ(4u, corners.size());
    EXPECT_DOUBLE_EQ(6, corners[1].x); // around (0, 0) -> (5, 0)
    EXPECT_RAISES(Ink(nullptr).GetRectangleCoordinates(corners, Point{0, 0}, Point{1, 0}, 1),
                  "this->IsValid()", "Operation on invalid object");

    const Rect narrow = Ink::GetPointsRect(Point{0, 0}, Point{2, 20});
    EXPECT_TRUE(narrow.Equals(Rect(-5, 0, 7, 20)));
    // The rectangle stands alone and is not tied to an array of the document.
    EXPECT_EQ(nullptr, narrow.GetArray());
    EXPECT_TRUE(Ink::GetPointsRect(Point{0, 0}, Point{10, -10}).Equals(Rect(0, -10, 10, 0)));
}

TEST(InkTest, SmoothingIsOnUnlessMKSaysFalse) {
    plx::test::AnnotDoc doc;
    EXPECT_TRUE(Ink(doc.Dict("<< >>")).GetSmoothing());
    EXPECT_TRUE(Ink(doc.Dict("<< /MK << >> >>")).GetSmoothing());
    // The number 0 is not the boolean false, so it does not switch smoothing off.
    EXPECT_TRUE(Ink(doc.Dict("<< /MK << /__smooth_with_bezier_curve 0 >> >>")).GetSmoothing());
    EXPECT_FALSE(Ink(doc.Dict("<< /MK << /__smooth_with_bezier_curve false >> >>")).GetSmoothing());
}

// The caller supplies the document that holds the annotation, and keeps it while the result is
// examined.
Ink Refreshed(plx::test::AnnotDoc& doc, const std::string& entries) {
    return plx::test::RefreshedAnnot<Ink>(doc, "<< /Subtype /Ink " + entries + " >>");
}

// The trailing space lets further entries follow directly.
constexpr const char* kStraight = "/MK << /__smooth_with_bezier_curve false >> ";

TEST(InkTest, StraightStrokesGrowTheRectangleByHalfTheBorder) {
    plx::test::AnnotDoc doc;
    const Ink ink =
        Refreshed(doc, std::string(kStraight) + "/Rect [2 2 3 3] /C [0] /Border [0 0 2] "
                                                "/InkList [[0 0 10 0 10 10]]");
    ExpectOps({{"m", {0, 0}}, {"l", {10, 0}}, {"l", {10, 10}}, {"S", {}}}, AppearancePathOps(ink));
    // The points span [0 0 10 10], and half the border width, 2 / 2 = 1, is added on every side.
    EXPECT_EQ("[-1 -1 11 11]", Entry(ink.GetSDFObj(), "Rect"));
    const std::string text = plx::test::AppearanceText(ink);
    // Round caps and round joins.
    EXPECT_NE(std::string::npos, text.find("1 J")) << text;
    EXPECT_NE(std::string::npos, text.find("1 j")) << text;
}

// Smoothing makes no difference to a stroke of one point. The path starts 0.01 to the right of (5,
// 5), goes round in four curves and is closed. The last of the eight operators is not checked.
TEST(InkTest, OnePointStrokeIsADot) {
    for (const char* smoothing : {"", kStraight}) {
        SCOPED_TRACE(smoothing);
        plx::test::AnnotDoc doc;
        const Ink ink =
            Refreshed(doc, std::string(smoothing) + "/Rect [0 0 10 10] /C [0] /InkList [[5 5]]");
        const auto ops = AppearancePathOps(ink);
        ASSERT_EQ(8u, ops.size());
        ExpectOps({{"m", {5.01, 5}}, {"l", {5.01, 5}}}, {ops[0], ops[1]});
        for (size_t i = 2; i < 6; ++i) EXPECT_EQ("c", ops[i].op);
        EXPECT_EQ("h", ops[6].op);
    }
}

// Two points give a curve that is really a straight line, with its control points at one and two
// thirds of the way: 1 and 2 between 0 and 3. The old rectangle is larger than the strokes and
// must shrink to them.
TEST(InkTest, SmoothStrokesReplaceTheRectangleByTheirBoxes) {
    plx::test::AnnotDoc doc;
    const Ink ink = Refreshed(doc, "/Rect [-50 -50 50 50] /C [0] /InkList [[0 0 3 0] [20 5 20 9]]");
    ExpectOps({{"m", {0, 0}},
               {"c", {1, 0, 2, 0, 3, 0}},
               {"S", {}},
               {"m", {20, 5}},
               {"c", {20, 5 + 4.0 / 3, 20, 9 - 4.0 / 3, 20, 9}},
               {"S", {}}},
              AppearancePathOps(ink));
    // Border width 1: each box grows by 1.
    EXPECT_EQ("[-1 -1 21 10]", Entry(ink.GetSDFObj(), "Rect"));
}

TEST(InkTest, StrokesWithoutPointsKeepTheRectangle) {
    plx::test::AnnotDoc doc;
    // Empty strokes still lead to an appearance, just one without path operators. With no /InkList
    // at all, as below, none is made.
    const Ink ink = Refreshed(doc, "/Rect [10 10 20 20] /C [0] /InkList [[] []]");
    EXPECT_EQ("[10 10 20 20]", Entry(ink.GetSDFObj(), "Rect"));
    EXPECT_TRUE(AppearancePathOps(ink).empty());
    plx::test::AnnotDoc none;
    EXPECT_EQ("none", plx::test::AppearanceText(Refreshed(none, "/Rect [0 0 1 1] /C [0]")));
}

TEST(InkTest, RectangleChangeMapsEveryPointInsideTheBorder) {
    plx::test::AnnotDoc doc;
    Ink ink(doc.Dict("<< /Rect [0 0 100 100] /Border [0 0 2] /InkList [[50 50 1 1] [99 99]] >>"));
    // Both rectangles are first inset by half the border, 1 on each side, so 1..99 is mapped to
    // 1..50 with a scale of 49 / 98 = 0.5. That takes 50 to 1 + 49 * 0.5 = 25.5 and 99 to 50.
    ink.ChangeRectImpl(Rect(0, 0, 51, 51));
    EXPECT_EQ("[[25.5 25.5 1 1] [50 50]]", Entry(ink.GetSDFObj(), "InkList"));
    // A height of 0 gives no scale for y, so y is only moved, from 0 to 10. The width still scales
    // by 50 / 100, which takes x from 50 to 25.
    Ink flat(doc.Dict("<< /Rect [0 0 100 0] /Border [0 0 0] /InkList [[50 0]] >>"));
    flat.ChangeRectImpl(Rect(0, 10, 50, 20));
    EXPECT_EQ("[[25 10]]", Entry(flat.GetSDFObj(), "InkList"));
    Ink(nullptr).ChangeRectImpl(Rect(0, 0, 1, 1)); // invalid: nothing, no exception
}

// The eraser covers x from 24 to 26 across the strokes' height of y = 10, so it cuts the piece
// between the points at 20 and 30.
const QuadPoint kEraser{{24, 5}, {26, 5}, {26, 15}, {24, 15}};
constexpr const char* kFivePoints = "<< /InkList [[10 10 20 10 30 10 40 10 50 10]] >>";

// The index k is the first point of the second stroke, so the segment tested runs from point k - 1
// to point k. For k = 2 that is (20, 10) to (30, 10): the crossing at 24 ends the first stroke and
// the one at 26 starts the second. Without crossings the stroke is parted with no points added. An
// index of 0 or past the end leaves one of the two strokes empty.
TEST(InkTest, SplitCutsTheStrokeWhereTheEraserCrossesIt) {
    struct Case {
        const char* name;
        uint32_t k;
        QuadPoint quad;
        const char* ink_list;
    };
    const QuadPoint far{{100, 100}, {110, 100}, {110, 110}, {100, 110}};
    const Case cases[] = {
        {"crossing", 2, kEraser, "[[10 10 20 10 24 10] [26 10 30 10 40 10 50 10]]"},
        {"no crossing", 2, far, "[[10 10 20 10] [30 10 40 10 50 10]]"},
        {"at the start", 0, kEraser, "[[] [10 10 20 10 30 10 40 10 50 10]]"},
        {"past the end", 9, kEraser, "[[10 10 20 10 30 10 40 10 50 10] []]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plx::test::AnnotDoc doc;
        Ink ink(doc.Dict(kFivePoints));
        ink.SplitInkList(0, c.k, c.quad);
        EXPECT_EQ(c.ink_list, Entry(ink.GetSDFObj(), "InkList"));
    }
    // A crossing on the segment's start point changes nothing.
    plx::test::AnnotDoc doc;
    Ink ink(doc.Dict(kFivePoints));
    // This quad begins at x = 20, exactly on point 1.
    ink.SplitInkList(0, 2, QuadPoint{{20, 5}, {26, 5}, {26, 15}, {20, 15}});
    EXPECT_EQ("[[10 10 20 10 30 10 40 10 50 10]]", Entry(ink.GetSDFObj(), "InkList"));
}

// Here each end is carried on towards an eraser point, (25, 10), up to the quad's edge. Coming
// from (20, 10) that is x = 24, and coming from (30, 10) it is x = 26. At k = 5, the number of
// points, the last point (50, 10) reaches back to 26 and the second stroke stays empty. At k = 0
// the first point reaches forward to 24, which is put in front of it.
TEST(InkTest, SplitTowardsTheEraserPoints) {
    struct Case {
        const char* name;
        uint32_t k;
        const char* ink_list;
    };
    const Case cases[] = {
        {"inside", 2, "[[10 10 20 10 24 10] [26 10 30 10 40 10 50 10]]"},
        {"at the end", 5, "[[10 10 20 10 30 10 40 10 50 10 26 10] []]"},
        {"at the start", 0, "[[] [24 10 10 10 20 10 30 10 40 10 50 10]]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plx::test::AnnotDoc doc;
        Ink ink(doc.Dict(kFivePoints));
        ink.SplitInkList2(0, c.k, Point{25, 10}, Point{25, 10}, kEraser);
        EXPECT_EQ(c.ink_list, Entry(ink.GetSDFObj(), "InkList"));
    }
}

} // namespace
