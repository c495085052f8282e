/*
 * Checks tolerant comparison of doubles, and the 2D matrices used with it. The comparison tests
 * recompute the tolerance independently from frexp and ldexp and expect the same value or the same
 * decision. The matrix tests fix the order of multiplication, the inverse, and the splitting of a
 * matrix into translation, rotation, stretch and scale, which have to multiply back to the
 * original in that order. Singular, tiny, overflowing and non-finite input has its own expected
 * results: identity from Inverse, false from Decompose.
 */
#include "Common/AlmostEqual.h"
#include "Common/Matrix2D.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

using plx::Common::AlmostEqual;
using plx::Common::DefinitelyLessThan;
using plx::Common::Matrix2D;

namespace {

// Compares element by element with an absolute tolerance, for results that pass through square
// roots or trigonometry and can't be expected to match exactly.
void ExpectMatrix(const Matrix2D& expected, const Matrix2D& got, double tolerance = 1e-12) {
    EXPECT_NEAR(expected.m_a, got.m_a, tolerance);
    EXPECT_NEAR(expected.m_b, got.m_b, tolerance);
    EXPECT_NEAR(expected.m_c, got.m_c, tolerance);
    EXPECT_NEAR(expected.m_d, got.m_d, tolerance);
    EXPECT_NEAR(expected.m_h, got.m_h, tolerance);
    EXPECT_NEAR(expected.m_v, got.m_v, tolerance);
}

} // namespace

TEST(AlmostEqualTest, ToleranceScalesWithMagnitude) {
    // The tolerance is DBL_EPSILON scaled by the exponent of the larger value. Near 1 it is about
    // 4.4e-16, so a gap of 2.2e-16 counts as equal and one of 1e-15 does not. Near 1e300 it is
    // about 3e284, which covers the gap of 1e284, while 1e-300 and 2e-300 are clearly apart.
    struct Case {
        double a, b;
        bool equal, less;
    } cases[] = {
        {0, 0, true, false},           {1, 1 + 2.2e-16, true, false},
        {1, 1 + 1e-15, false, true},   {1e300, 1e300 + 1e284, true, false},
        {1, 1, true, false},           {1, 1.0001, false, true},
        {1.0001, 1, false, false},     {-1, 1, false, true},
        {1e-300, 2e-300, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        EXPECT_EQ(c.equal, AlmostEqual(c.a, c.b));
        EXPECT_EQ(c.less, DefinitelyLessThan(c.a, c.b));
    }
}

// The tolerance is built from the exponent bits for normal magnitudes: it must be the power
// of two that frexp and ldexp give, at both ends of the normal range and around them.
TEST(AlmostEqualTest, ToleranceIsTheScaledEpsilonOfTheLargerMagnitude) {
    const double denormal_min = std::numeric_limits<double>::denorm_min();
    // The list crosses the smallest normal double, about 2.2e-308. Below it the exponent bits are
    // zero and don't give the magnitude, so those values need another path to the same result.
    const double values[] = {0,        denormal_min, 1e-310,  2.2250738585072014e-308,
                             1e-300,   4.9e-308,     1e-200,  0.5,
                             1,        1.5,          -3,      1024,
                             1e300,    std::numeric_limits<double>::max()};
    for (double a : values) {
        for (double b : {0.0, 1e-305, 0.75, -7.0}) {
            SCOPED_TRACE(testing::Message() << a << " and " << b);
            int exponent = 0;
            // frexp returns a fraction in [0.5, 1), so 1 has exponent 1 and tolerance 2 *
            // DBL_EPSILON, while 0.75 has exponent 0 and tolerance DBL_EPSILON. For two zeros the
            // exponent is 0 as well.
            std::frexp(std::fmax(std::fabs(a), std::fabs(b)), &exponent);
            EXPECT_EQ(std::ldexp(DBL_EPSILON, exponent),
                      plx::Common::ComparisonTolerance(a, b));
        }
    }
    // Scaled steps through every binary exponent of the normal range.
    for (double m = std::numeric_limits<double>::min(); std::isfinite(m); m *= 2.03125) {
        int exponent = 0;
        std::frexp(m, &exponent);
        // Passing m and -m checks that the magnitude counts and the sign does not.
        ASSERT_EQ(std::ldexp(DBL_EPSILON, exponent), plx::Common::ComparisonTolerance(m, -m))
            << m;
    }
}

TEST(Matrix2DTest, ConcatAppliesTheGivenMatrixFirst) {
    // In a product the right-hand matrix acts on the point first. With scale * shift the origin
    // moves to 10 and is then doubled to 20; with shift * scale it stays at 0 and then moves to
    // 10.
    const Matrix2D scale(2, 0, 0, 2, 0, 0), shift(1, 0, 0, 1, 10, 0);
    double x = 0, y = 0;
    (scale * shift).Mult(x, y);
    EXPECT_EQ(20, x);
    EXPECT_EQ(0, y);
    x = y = 0;
    (shift * scale).Mult(x, y);
    EXPECT_EQ(10, x);
    Matrix2D m(1, 2, 3, 4, 5, 6);
    // Concat multiplies the given matrix in on the right. The first element is 1*7 + 3*8 = 31, and
    // the horizontal offset is 1*11 + 3*12 + 5 = 52.
    m.Concat(7, 8, 9, 10, 11, 12);
    EXPECT_EQ(Matrix2D(31, 46, 39, 58, 52, 76), m);
}

TEST(Matrix2DTest, InverseUndoesAndSingularGivesIdentity) {
    // A zero determinant has no inverse, so the result is the identity, and the translation of 5,
    // 5 is dropped too. Callers get no other sign of failure here.
    EXPECT_EQ(Matrix2D(), Matrix2D(0, 0, 0, 0, 5, 5).Inverse());
    // The offsets are divided by the scale and negated: -6 / 2 = -3 and -8 / 4 = -2.
    EXPECT_EQ(Matrix2D(0.5, 0, 0, 0.25, -3, -2), Matrix2D(2, 0, 0, 4, 6, 8).Inverse());
    const Matrix2D m(0.8, 0.6, -1.2, 1.6, 30, -7);
    ExpectMatrix(Matrix2D(), m * m.Inverse(), 1e-12);
}

// Tests against zero take a short way, and the larger magnitude is taken without a library
// call: both must give what the tolerance rule gives, for every kind of number.
TEST(AlmostEqualTest, ComparisonsWithZeroFollowTheToleranceRule) {
    const double tiny = std::numeric_limits<double>::denorm_min();
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double x : {0.0, -0.0, tiny, -tiny, 3 * tiny, 1e-310, 2.2250738585072014e-308, 1e-300,
                     1e-17, 1.0, -1.0, 1e300, inf, -inf, nan}) {
        SCOPED_TRACE(testing::Message() << x);
        int exponent = 0;
        const double m = std::fabs(x);
        std::frexp(m, &exponent);
        // The tolerance follows x itself, so a small number is still different from zero: for
        // 1e-17 it is 2^-108. For the smallest denormals it underflows to 0, and the strict
        // comparison then still tells them apart from zero.
        const double tolerance = m == 0 ? DBL_EPSILON : std::ldexp(DBL_EPSILON, exponent);
        // Written as the plain rule so that the short path can be held against it. With a NaN all
        // four comparisons are false, so it is neither equal to zero nor on either side of it.
        EXPECT_EQ(std::fabs(0 - x) < tolerance, AlmostEqual(x, 0));
        EXPECT_EQ(std::fabs(x - 0) < tolerance, AlmostEqual(0, x));
        EXPECT_EQ(x - 0 > tolerance, DefinitelyLessThan(0, x));
        EXPECT_EQ(0 - x > tolerance, DefinitelyLessThan(x, 0));
        // A NaN loses to a number, as in fmax.
        EXPECT_EQ(tolerance, plx::Common::ComparisonTolerance(nan, x));
        EXPECT_EQ(tolerance, plx::Common::ComparisonTolerance(x, nan));
    }
}

TEST(Matrix2DTest, IdentityAndZeroTestsAreTolerant) {
    EXPECT_TRUE(Matrix2D().IsIdentity());
    EXPECT_TRUE(Matrix2D(1 + 1e-16, 0, 0, 1, 0, 0).IsIdentity());
    EXPECT_FALSE(Matrix2D(1, 0, 0, 1, 1e-9, 0).IsIdentity());
    EXPECT_TRUE(Matrix2D(0, 0, 0, 0, 0, 0).IsZero());
    EXPECT_FALSE(Matrix2D().IsZero());
}

TEST(Matrix2DTest, DecomposeSeparatesScaleAndTranslation) {
    Matrix2D scale, stretch, rotation, translation;
    ASSERT_TRUE(Matrix2D(2, 0, 0, 3, 5, 7).Decompose(scale, stretch, rotation, translation));
    ExpectMatrix(Matrix2D(2, 0, 0, 3, 0, 0), scale);
    ExpectMatrix(Matrix2D(), rotation);
    ExpectMatrix(Matrix2D(), stretch);
    EXPECT_EQ(Matrix2D(1, 0, 0, 1, 5, 7), translation);
}

TEST(Matrix2DTest, DecomposeFoldsAMirrorIntoTheScale) {
    Matrix2D scale, stretch, rotation, translation;
    // A mirror along an axis has to appear as a negative scale factor, here -1 in x, and leave the
    // rotation as the identity.
    ASSERT_TRUE(Matrix2D(-1, 0, 0, 1, 0, 0).Decompose(scale, stretch, rotation, translation));
    ExpectMatrix(Matrix2D(-1, 0, 0, 1, 0, 0), scale);
    ExpectMatrix(Matrix2D(), rotation);
}

TEST(Matrix2DTest, DecomposeRecoversRotationAndRecomposes) {
    const double angle = 30 * M_PI / 180;
    // The first two elements are the image of (1, 0), here (cos, sin), so this turns by 30 degrees
    // from the x axis towards the y axis.
    const Matrix2D turn(std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), 0, 0);
    const Matrix2D cases[] = {
        turn * Matrix2D(12, 0, 0, 12, 0, 0),
        Matrix2D(1, 0, 0, 1, 100, 200) * turn * Matrix2D(3, 0, 0, 5, 0, 0),
        Matrix2D(1, 0.3, 0.5, 2, -4, 9), // shear
        Matrix2D(0, 1, -1, 0, 0, 0),     // quarter turn
        Matrix2D(0, -1, -1, 0, 0, 0),    // turn and mirror
        Matrix2D(-2, 0, 0, -3, 1, 1),
    };
    for (const auto& m : cases) {
        SCOPED_TRACE(testing::Message() << m.m_a << " " << m.m_b << " " << m.m_c << " " << m.m_d);
        Matrix2D scale, stretch, rotation, translation;
        ASSERT_TRUE(m.Decompose(scale, stretch, rotation, translation));
        // The rotation is orthonormal (a mirror stays in it when the matrix has one
        // that is not along an axis), and the scale is diagonal.
        EXPECT_NEAR(1, rotation.m_a * rotation.m_a + rotation.m_b * rotation.m_b, 1e-9);
        EXPECT_NEAR(1, rotation.m_c * rotation.m_c + rotation.m_d * rotation.m_d, 1e-9);
        EXPECT_NEAR(0, rotation.m_a * rotation.m_c + rotation.m_b * rotation.m_d, 1e-9);
        // After tidying, the stretch rotation is expressed after the scale.
        ExpectMatrix(m, translation * rotation * stretch * scale, 1e-9);
        // The off-diagonal elements have to be exactly 0, not merely close to it, so the scale can
        // be used as a pure diagonal matrix.
        EXPECT_EQ(0, scale.m_b);
        EXPECT_EQ(0, scale.m_c);
    }
    // With a uniform scale of 12 and a plain turn the expected factors are known, so here they are
    // checked one by one and not just through their product.
    Matrix2D scale, stretch, rotation, translation;
    ASSERT_TRUE(cases[0].Decompose(scale, stretch, rotation, translation));
    ExpectMatrix(turn, rotation, 1e-9);
    ExpectMatrix(Matrix2D(12, 0, 0, 12, 0, 0), scale, 1e-9);
}

TEST(Matrix2DTest, DecomposeOfDegenerateOrNonFiniteMatricesIsFalse) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Covers rank 0 and rank 1 matrices, NaN and infinity in the linear part, and a NaN in the
    // translation alone. A uniform scale of 1e-12 is invertible in theory but counts as degenerate
    // here. With 1e300 the products exceed the range of a double, although each element is finite.
    const Matrix2D cases[] = {
        Matrix2D(0, 0, 0, 0, 0, 0),         Matrix2D(1, 0, 0, 0, 0, 0),
        Matrix2D(1, 1, 1, 1, 0, 0),         Matrix2D(nan, 0, 0, 1, 0, 0),
        Matrix2D(inf, 0, 0, 1, 0, 0),       Matrix2D(1, 0, 0, 1, nan, 0),
        Matrix2D(1e-12, 0, 0, 1e-12, 0, 0), Matrix2D(1e300, 1e300, -1e300, 1e300, 0, 0),
    };
    for (const auto& m : cases) {
        SCOPED_TRACE(testing::Message() << m.m_a << " " << m.m_b << " " << m.m_d << " " << m.m_h);
        Matrix2D scale, stretch, rotation, translation;
        EXPECT_FALSE(m.Decompose(scale, stretch, rotation, translation));
    }
}

TEST(DefinitelyLessThanTest, TinyGapsCountOnlyAtTheirOwnScale) {
    // The tolerance shrinks with the larger value, so 1e-300 counts as greater than 0.
    EXPECT_TRUE(DefinitelyLessThan(0, 1e-300));
    // 1 + 1e-17 rounds to exactly 1 in a double, so there is no gap left to detect.
    EXPECT_FALSE(DefinitelyLessThan(1, 1 + 1e-17));
}
