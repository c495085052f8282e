/*
 * Checks the plane geometry behind erasing parts of ink strokes, on bare points and without a
 * document. Turns and point-in-quad tests tell where a point lies, rectangles are laid around
 * segments, and crossings give the places where a stroke meets the eraser's quad. Where there is
 * no crossing to report, the functions answer the marker kNoPoint, which is compared exactly. The
 * last tests cover the bounding rectangle of two points and the grouping of indices into runs.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "PDF/Annots/InkGeometry.h"

namespace {

using namespace plx::PDF::Annots::InkGeometry;
using plx::PDF::Rect;
using plx::PDF::Annots::Vec2;

void ExpectNear(Vec2 expected, Vec2 actual) {
    EXPECT_NEAR(expected.x, actual.x, 1e-9);
    EXPECT_NEAR(expected.y, actual.y, 1e-9);
}

// Corners run counter-clockwise; the edges lie at x = 5 and 15 and at y = 0 and 10.
const Quad kSquare{Vec2{5, 0}, Vec2{15, 0}, Vec2{15, 10}, Vec2{5, 10}};

TEST(InkGeometryTest, CrossProductSignGivesTheTurnAndQuadTestUsesIt) {
    EXPECT_EQ(-1, CrossProduct({0, 0}, {1, 0}, {0, 1}));
    EXPECT_EQ(1, CrossProduct({0, 0}, {0, 1}, {1, 0}));
    EXPECT_EQ(0, CrossProduct({0, 0}, {1, 1}, {2, 2}));
    EXPECT_TRUE(IsPointInQuad(kSquare, {10, 5}));
    EXPECT_TRUE(IsPointInQuad(kSquare, {5, 5}));   // on an edge
    EXPECT_TRUE(IsPointInQuad(kSquare, {15, 10})); // a corner
    EXPECT_FALSE(IsPointInQuad(kSquare, {16, 5}));
    EXPECT_FALSE(IsPointInQuad(kSquare, {10, -0.1}));
}

TEST(InkGeometryTest, RectangleAroundASegmentReachesPastBothEnds) {
    // The distance 1 is added on both sides and beyond both ends, so a segment of length 10 gives
    // a rectangle 12 long and 2 high.
    const auto r = RectangleAround({0, 0}, {10, 0}, 1);
    const Vec2 expected[] = {{-1, -1}, {11, -1}, {11, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i) ExpectNear(expected[i], r[i]);
    // Equal points: the rectangle around (0, 0) -> (5, 0).
    const auto dot = RectangleAround({0, 0}, {0, 0}, 1);
    const Vec2 around[] = {{-1, -1}, {6, -1}, {6, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i) ExpectNear(around[i], dot[i]);
}

// With two different points the code plays no part in the result: (3, 4) is moved 5 further along
// the segment to (6, 8). With equal points there is no direction, so codes 0 to 7 choose one,
// starting upwards and going clockwise in steps of 45 degrees. Code 8 leaves the point where it
// is.
TEST(InkGeometryTest, EndPointIsExtendedAlongTheSegmentOrByTheDirectionCode) {
    struct Case {
        Vec2 p, q;
        double length;
        int32_t code;
        Vec2 expected;
    };
    // A diagonal step of length 10 moves each coordinate by 10 / sqrt(2), about 7.07.
    const double s = 10 / std::sqrt(2.0);
    const Case cases[] = {
        {{0, 0}, {3, 4}, 5, 0, {6, 8}},
        {{100, 100}, {100, 100}, 10, 0, {100, 110}},
        {{100, 100}, {100, 100}, 10, 1, {100 + s, 100 + s}},
        {{100, 100}, {100, 100}, 10, 2, {110, 100}},
        {{100, 100}, {100, 100}, 10, 3, {100 + s, 100 - s}},
        {{100, 100}, {100, 100}, 10, 4, {100, 90}},
        {{100, 100}, {100, 100}, 10, 5, {100 - s, 100 - s}},
        {{100, 100}, {100, 100}, 10, 6, {90, 100}},
        {{100, 100}, {100, 100}, 10, 7, {100 - s, 100 + s}},
        {{100, 100}, {100, 100}, 10, 8, {100, 100}},
        // Decreasing coordinates stop at 0.
        {{5, 5}, {5, 5}, 10, 6, {0, 5}},
        {{5, 5}, {5, 5}, 10, 5, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ExpectNear(c.expected, ExtendEndPointByLength(c.p, c.q, c.length, c.code));
    }
}

TEST(InkGeometryTest, SegmentCrossingsAreOrderedFromTheStart) {
    // The segment runs from right to left, so it meets x = 15 before x = 5.
    const auto both = SegmentCrossings({20, 5}, {0, 5}, kSquare);
    ExpectNear({15, 5}, both[0]);
    ExpectNear({5, 5}, both[1]);
    // Only one edge crossed (the segment ends inside), or none.
    for (Vec2 end : {Vec2{10, 5}, Vec2{2, 5}}) {
        const auto none = SegmentCrossings({0, 5}, end, kSquare);
        // It is two crossings or none: (0, 5) to (10, 5) cuts the edge at x = 5, yet both entries
        // are kNoPoint.
        EXPECT_EQ(kNoPoint, none[0]);
        EXPECT_EQ(kNoPoint, none[1]);
    }
}

TEST(InkGeometryTest, NearestCrossingTakesTheClosestEdgeAndHonoursTheGuards) {
    // Both x = 5 and x = 15 are crossed; the first is 3 away from the start, the second 13.
    ExpectNear({5, 5}, NearestCrossing({2, 5}, {20, 5}, {20, 5}, kSquare));
    ExpectNear({15, 5}, NearestCrossing({20, 5}, {2, 5}, {2, 5}, kSquare));
    EXPECT_EQ(kNoPoint, NearestCrossing({2, 5}, {4, 5}, {4, 5}, kSquare));
    // This segment does cross the square, at x = 5 with y about 1.54. The start so close to the
    // origin is what makes the answer kNoPoint, and the next line shows the same for the third
    // point.
    EXPECT_EQ(kNoPoint, NearestCrossing({0.5, 0.5}, {20, 5}, {20, 5}, kSquare));
    EXPECT_EQ(kNoPoint, NearestCrossing({2, 5}, {20, 5}, {0, 0.9}, kSquare));
}

TEST(InkGeometryTest, PointsRectHasAMinimumExtent) {
    // A width of 2 is too small and grows by 5 on each side, from 0..2 to -5..7, while the height
    // of 20 stays. An extent of 10 is kept, and the corners are put in order.
    EXPECT_TRUE(PointsRect({0, 0}, {2, 20}).Equals(Rect(-5, 0, 7, 20)));
    EXPECT_TRUE(PointsRect({0, 0}, {10, -10}).Equals(Rect(0, -10, 10, 0)));
}

TEST(InkGeometryTest, GroupConsecutiveSplitsIntoRuns) {
    // The old content must vanish, since the groups replace the list and are not appended to it.
    std::vector<std::vector<uint32_t>> out{{7}};
    GroupConsecutive({3, 4, 5, 9, 10, 12}, out);
    EXPECT_EQ((std::vector<std::vector<uint32_t>>{{3, 4, 5}, {9, 10}, {12}}), out);
    GroupConsecutive({}, out);
    EXPECT_TRUE(out.empty());
    // Adding 1 to the largest value wraps to 0 in 32 bits, but that must not join the two into one
    // run.
    GroupConsecutive({0xFFFFFFFFu, 0}, out);
    EXPECT_EQ(2u, out.size());
}

} // namespace
