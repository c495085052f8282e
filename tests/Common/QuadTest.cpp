/*
 * Checks plane geometry on quads stored as eight doubles, four x, y corners in order around the
 * shape. The expected results come from upright rectangles, some turned by a known angle, so a
 * union in a rotated frame can be compared with the same rectangle worked out upright. UnionQuads
 * and GetBoundingQuad write their result over the first quad passed in.
 */
#include "Common/Quad.h"

#include <gtest/gtest.h>

#include <cmath>

using plx::Common::GetBoundingQuad;
using plx::Common::Quad;
using plx::Common::SegmentsIntersect;
using plx::Common::UnionQuads;

namespace {

void ExpectQuad(const Quad& expected, const Quad& got) {
    // Corners are compared in order, so the same rectangle starting at another corner fails. The
    // tolerance absorbs the rounding of cos and sin.
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(expected[i], got[i], 1e-9) << "value " << i;
}

// The upright rectangle x1..x2, y1..y2 turned by `degrees` about the origin.
Quad Turned(double x1, double y1, double x2, double y2, double degrees) {
    const double r = degrees * M_PI / 180, c = std::cos(r), s = std::sin(r);
    // Pairing the arrays gives the corners lower left, lower right, upper right, upper left,
    // before turning.
    const double xs[4] = {x1, x2, x2, x1}, ys[4] = {y1, y1, y2, y2};
    Quad q;
    for (int k = 0; k < 4; ++k) {
        q[2 * k] = c * xs[k] - s * ys[k];
        q[2 * k + 1] = s * xs[k] + c * ys[k];
    }
    return q;
}

} // namespace

TEST(SegmentsIntersectTest, CrossingOnlyWhenEachSegmentSplitsTheOther) {
    struct Case {
        const char* name;
        double p1[2], p2[2], q1[2], q2[2];
        bool crosses;
    } cases[] = {
        {"cross", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true},
        {"parallel", {0, 0}, {2, 0}, {0, 1}, {2, 1}, false},
        {"apart on one line", {0, 0}, {1, 1}, {2, 2}, {3, 3}, false},
        {"short of the line", {0, 0}, {2, 2}, {3, 0}, {2, 1}, false},
        {"touching from below", {0, 0}, {2, 0}, {1, 0}, {1, -2}, false},
    };
    // In "short of the line", x - y is 3 and 1 at the ends of q, so both lie on one side of p's
    // line y = x. In "touching from below", q only starts on p, and that does not count as
    // crossing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.crosses, SegmentsIntersect(c.p1, c.p2, c.q1, c.q2));
    }
}

TEST(UnionQuadsTest, UprightBoxesGiveTheirBoundingRectangleFromLowerLeft) {
    Quad q = {0, 0, 10, 0, 10, 12, 0, 12};
    const Quad other = {10, -2, 18, -2, 18, 10, 10, 10};
    EXPECT_TRUE(UnionQuads(q.data(), other.data(), 1));
    ExpectQuad({0, -2, 18, -2, 18, 12, 0, 12}, q);
    // With a count of 0 the null pointer is not read, and the rectangle from the first union
    // stays.
    EXPECT_TRUE(UnionQuads(q.data(), nullptr, 0));
    ExpectQuad({0, -2, 18, -2, 18, 12, 0, 12}, q);
}

TEST(UnionQuadsTest, RotatedGlyphsGiveTheRotatedRectangleThatBoundsThem) {
    Quad q = Turned(0, 0, 10, 12, 30);
    // Before turning, the three boxes span x from 0 to 25 and y from -2 to 12, which are the
    // bounds expected below in the same 30 degree frame.
    const Quad others[2] = {Turned(10, -2, 18, 10, 30), Turned(18, 0, 25, 12, 30)};
    UnionQuads(q.data(), others[0].data(), 2);
    ExpectQuad(Turned(0, -2, 25, 12, 30), q);
}

TEST(UnionQuadsTest, MirroredQuadsKeepTheirDirection) {
    // Both run right to left: p0 is the right end of the baseline.
    Quad q = {10, 0, 0, 0, 0, 10, 10, 10};
    const Quad other = {20, 0, 10, 0, 10, 10, 20, 10};
    UnionQuads(q.data(), other.data(), 1);
    ExpectQuad({20, 0, 0, 0, 0, 10, 20, 10}, q);
}

TEST(UnionQuadsTest, QuadsWithoutExtentAreBoundedNotMovedToTheOrigin) {
    // Both quads are single points, (5, 5) and (7, 8), so no edge gives a direction; the expected
    // result is their upright bounds.
    Quad q = {5, 5, 5, 5, 5, 5, 5, 5};
    const Quad other = {7, 8, 7, 8, 7, 8, 7, 8};
    UnionQuads(q.data(), other.data(), 1);
    ExpectQuad({5, 5, 7, 5, 7, 8, 5, 8}, q);
}

TEST(GetBoundingQuadTest, BoundsInTheGivenFrame) {
    const double s = std::sqrt(0.5);
    Quad q = {0, 0, 1, 0, 1, 1, 0, 1};
    // The axes are (s, s) and (-s, s). Along them the unit square spans 0 to sqrt(2) and -s to s,
    // so the first corner is -s * (-s, s) = (0.5, -0.5).
    GetBoundingQuad(q.data(), nullptr, 0, s, s, -s, s);
    // The unit square bounded along its diagonals: the square of side sqrt(2) around it.
    ExpectQuad({0.5, -0.5, 1.5, 0.5, 0.5, 1.5, -0.5, 0.5}, q);
}
