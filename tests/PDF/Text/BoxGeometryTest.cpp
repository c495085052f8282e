#include "PDF/Text/BoxGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>

using plx::Common::Matrix2D;
using plx::Common::Quad;
using plx::PDF::Box;
using plx::PDF::IsAxisAlignedQuad;
using plx::PDF::QuadBBox;
using plx::PDF::TransformBox;
using plx::PDF::TransformedBBox;

TEST(TransformBoxTest, CornersFollowTheBaselineEvenWhenMirrored) {
    struct Case {
        const char* name;
        Matrix2D m;
        Quad quad;
        Box box;
    } cases[] = {
        {"plain", Matrix2D(2, 0, 0, 2, 10, 0), {10, 0, 14, 0, 14, 6, 10, 6}, {10, 0, 14, 6}},
        // x runs backwards: p0 takes the box's right edge, which lands leftmost, so the
        // quadrilateral stays upright on the page.
        {"mirrored", Matrix2D(-1, 0, 0, 1, 0, 0), {-2, 0, 0, 0, 0, 3, -2, 3}, {-2, 0, 0, 3}},
        // Glyph space growing downwards: the box's y2 is the baseline side.
        {"y down", Matrix2D(1, 0, 0, -1, 0, 0), {0, -3, 2, -3, 2, 0, 0, 0}, {0, -3, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Box box{0, 0, 2, 3};
        Quad quad;
        TransformBox(box, c.m, quad);
        EXPECT_EQ(c.quad, quad);
        EXPECT_EQ(c.box, box);
    }
}

// Upright mappings take their bounding box from three corners and the glyph loop skips the
// quadrilateral: both must give exactly (to the sign of a zero and NaN) what the bounding box
// of all four mapped corners gives.
TEST(TransformBoxTest, UprightShortcutsGiveTheFourCornerBox) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const Box boxes[] = {
        {0, -200, 500, 700},  {-0.0, -0.0, 0, 0}, {3, 1, -2, -4}, // zero-sized, unordered
        {0, -kInf, 500, 700}, {NAN, 0, 1, 1},                     // not finite
    };
    const Matrix2D matrices[] = {
        Matrix2D(0.012, 0, 0, -0.012, 0, 0), // glyph space, y down
        Matrix2D(1, 0, 0, 1, 72, 700),       Matrix2D(-1, 0, 0, 1, 0, 0),
        Matrix2D(1, 0, 0, -1, -0.0, 0),      Matrix2D(0, 0, 0, 0, 0, 0),
        Matrix2D(0, 10, -10, 0, 5, 5),       Matrix2D(1, 0, 0.3, 1, 0, 0), // turned, skewed
        Matrix2D(1e308, 0, 0, 1e308, 0, 0),  Matrix2D(NAN, 0, 0, 1, 0, 0),
    };
    auto same = [](double a, double b) {
        return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
    };
    auto expect_same = [&](const Box& want, const Box& got) {
        EXPECT_TRUE(same(want.x1, got.x1) && same(want.y1, got.y1) && same(want.x2, got.x2) &&
                    same(want.y2, got.y2))
            << want.x1 << " " << want.y1 << " " << want.x2 << " " << want.y2 << " / " << got.x1
            << " " << got.y1 << " " << got.x2 << " " << got.y2;
    };
    for (size_t i = 0; i < std::size(boxes); ++i) {
        for (size_t k = 0; k < std::size(matrices); ++k) {
            SCOPED_TRACE(testing::Message() << "box " << i << ", matrix " << k);
            Box box = boxes[i];
            Quad quad;
            TransformBox(box, matrices[k], quad);
            expect_same(QuadBBox(quad), box);
            expect_same(box, TransformedBBox(boxes[i], matrices[k]));
        }
    }
}

TEST(IsAxisAlignedQuadTest, UprightRectangleMatchingItsBoxOnly) {
    const Box box{0, 0, 10, 5};
    EXPECT_TRUE(IsAxisAlignedQuad(box, {0, 0, 10, 0, 10, 5, 0, 5}));
    EXPECT_TRUE(IsAxisAlignedQuad(box, {0, 0.0005, 10, 0, 10, 5, 0, 5}));
    EXPECT_FALSE(IsAxisAlignedQuad(box, {0, 0, 10, 1, 10, 6, 0, 5}));
    EXPECT_FALSE(IsAxisAlignedQuad({0, 0, 10, 6}, {0, 0, 10, 0, 10, 5, 0, 5}));
    EXPECT_EQ((Box{-1, 0, 10, 7}), QuadBBox({0, 0, 10, 1, 9, 7, -1, 5}));
}
