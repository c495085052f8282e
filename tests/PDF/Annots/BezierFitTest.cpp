/*
 * Feeds point lists to a curve fitter and checks the chain of cubic segments that comes back. Fit
 * starts from an empty list, ExpectChained checks that the chain begins and ends on the input and
 * has no gaps, and DistanceToChain measures how far an input point lies from the curves. The bound
 * handed to the fitter is a squared distance while the measured one is plain, so the tests compare
 * against its square root. Degenerate input, such as equal, huge or non-finite points, must still
 * end with a usable chain.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "PDF/Annots/BezierFit.h"

namespace {

using plx::PDF::Annots::CubicSegment;
using plx::PDF::Annots::FitBezierCurves;
using plx::PDF::Annots::Vec2;

// Squared: 4.0 allows 2 units and 0.01 allows 0.1.
constexpr double kError = 4.0; // the bound the ink appearance fits with: 2 units

std::vector<CubicSegment> Fit(const std::vector<Vec2>& points, double error = kError) {
    std::vector<CubicSegment> out;
    FitBezierCurves(points, error, out);
    return out;
}

// Evaluates the cubic in Bernstein form: u = 0 gives s[0], u = 1 gives s[3], and u = 0.5 weighs
// the four points 1/8, 3/8, 3/8, 1/8.
Vec2 At(const CubicSegment& s, double u) {
    const double v = 1 - u;
    return s[0] * (v * v * v) + s[1] * (3 * u * v * v) + s[2] * (3 * u * u * v) +
           s[3] * (u * u * u);
}

// The distance from `p` to the chain, sampled finely enough for strokes of a few hundred
// units.
double DistanceToChain(const std::vector<CubicSegment>& chain, Vec2 p) {
    // Infinity makes an empty chain fail every distance check. Sampling can only overstate the
    // true distance, so a coarse step may fail a test but not pass a bad fit.
    double best = std::numeric_limits<double>::infinity();
    for (const CubicSegment& s : chain)
        for (int k = 0; k <= 2000; ++k) best = std::fmin(best, (At(s, k / 2000.0) - p).Length());
    return best;
}

// The ASSERT leaves only this helper, so a caller runs on after an empty chain.
void ExpectChained(const std::vector<CubicSegment>& chain, Vec2 first, Vec2 last) {
    ASSERT_FALSE(chain.empty());
    EXPECT_EQ(first, chain.front()[0]);
    EXPECT_EQ(last, chain.back()[3]);
    // Exact equality: neighbours must share the very same joint, with no rounding gap.
    for (size_t i = 1; i < chain.size(); ++i) EXPECT_EQ(chain[i - 1][3], chain[i][0]);
}

TEST(BezierFitTest, TwoPointsGiveTheStraightSegmentWithThirdPointControls) {
    const auto chain = Fit({{0, 0}, {3, 0}});
    ASSERT_EQ(1u, chain.size());
    // The controls sit a third of the length from each end, 3 / 3 = 1, which is exact and allows
    // an exact comparison.
    const CubicSegment expected{Vec2{0, 0}, Vec2{1, 0}, Vec2{2, 0}, Vec2{3, 0}};
    EXPECT_EQ(expected, chain[0]);
}

TEST(BezierFitTest, CollinearPointsGiveOneSegmentOnTheirLine) {
    const auto chain = Fit({{0, 0}, {1, 0}, {2, 0}});
    ASSERT_EQ(1u, chain.size());
    ExpectChained(chain, {0, 0}, {2, 0});
    for (const Vec2& p : chain[0]) EXPECT_DOUBLE_EQ(0, p.y);
}

TEST(BezierFitTest, HalfCircleIsSplitAndEverySegmentStaysWithinTheBound) {
    std::vector<Vec2> points;
    // 61 points, 3 degrees apart, on a radius of 100.
    for (int k = 0; k <= 60; ++k) {
        const double a = M_PI * k / 60;
        points.push_back({100 * std::cos(a), 100 * std::sin(a)});
    }
    // A bound of 0.01 (0.1 units) cannot be met by one cubic over a half turn.
    for (double error : {kError, 0.01}) {
        SCOPED_TRACE(error);
        const auto chain = Fit(points, error);
        // The loose bound only needs a non-empty chain; the tight one needs at least two segments.
        EXPECT_GT(chain.size(), error == kError ? 0u : 1u);
        ExpectChained(chain, points.front(), points.back());
        for (const Vec2& p : points) EXPECT_LT(DistanceToChain(chain, p), std::sqrt(error));
    }
}

TEST(BezierFitTest, WavyStrokeIsFittedWithinTwoUnits) {
    std::vector<Vec2> points;
    // x runs to 400 while the sine passes through about four and a half waves of height 30.
    for (int k = 0; k <= 200; ++k) points.push_back({k * 2.0, 30 * std::sin(k / 7.0)});
    const auto chain = Fit(points);
    EXPECT_GT(chain.size(), 2u);
    ExpectChained(chain, points.front(), points.back());
    for (const Vec2& p : points) EXPECT_LT(DistanceToChain(chain, p), 2.0);
}

TEST(BezierFitTest, CoincidentPointsEndWithFiniteSegments) {
    struct Case {
        const char* name;
        std::vector<Vec2> points;
    };
    // Equal neighbours are zero apart, so a direction or a share of length computed from them
    // would divide zero by zero.
    const Case cases[] = {
        {"two equal points", {{5, 5}, {5, 5}}},
        {"three equal points", {{5, 5}, {5, 5}, {5, 5}}},
        {"many equal points", std::vector<Vec2>(50, Vec2{-3, 7})},
        {"repeated start and end", {{0, 0}, {0, 0}, {10, 0}, {20, 10}, {20, 10}}},
        {"a pause in the middle", {{0, 0}, {10, 10}, {10, 10}, {10, 10}, {20, 0}, {30, 30}}},
        {"a closed loop", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto chain = Fit(c.points);
        ExpectChained(chain, c.points.front(), c.points.back());
        // Checked on its own because fmin skips NaN, so DistanceToChain would not reveal a NaN
        // control point.
        for (const CubicSegment& s : chain)
            for (const Vec2& p : s) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        for (const Vec2& p : c.points) EXPECT_LT(DistanceToChain(chain, p), 2.0);
    }
}

TEST(BezierFitTest, RunOfEqualPointsCollapsesToOneSegmentAtThePoint) {
    const auto chain = Fit({{5, 5}, {5, 5}, {5, 5}});
    ASSERT_EQ(1u, chain.size());
    const CubicSegment expected{Vec2{5, 5}, Vec2{5, 5}, Vec2{5, 5}, Vec2{5, 5}};
    EXPECT_EQ(expected, chain[0]);
}

TEST(BezierFitTest, HugeAndNonFiniteCoordinatesStillEnd) {
    // Squares of these coordinates overflow; the fit must still give finite segments.
    const auto huge = Fit({{0, 0}, {1e200, 1e200}, {2e200, 0}, {3e200, 5e199}});
    ExpectChained(huge, {0, 0}, {3e200, 5e199});
    for (const CubicSegment& s : huge)
        for (const Vec2& p : s) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const auto odd = Fit({{0, 0}, {nan, 1}, {inf, 2}, {3, -inf}, {4, 4}, {5, 0}});
    ASSERT_FALSE(odd.empty());
    // Only the last point is compared: it is finite, whereas a NaN never equals itself.
    EXPECT_EQ(Vec2(5, 0), odd.back()[3]);
}

TEST(BezierFitTest, FewerThanTwoPointsGiveNothing) {
    EXPECT_TRUE(Fit({}).empty());
    EXPECT_TRUE(Fit({{1, 1}}).empty());
}

TEST(BezierFitTest, SegmentsAreAppendedAfterWhatTheListHeld) {
    // One segment is already in the list, so the fitted one must land at index 1.
    std::vector<CubicSegment> out(1);
    FitBezierCurves(std::vector<Vec2>{{0, 0}, {3, 0}}, kError, out);
    ASSERT_EQ(2u, out.size());
    EXPECT_EQ(Vec2(3, 0), out[1][3]);
}

} // namespace
