#include "PDF/Text/BoxGeometry.h"

#include <gtest/gtest.h>

using plx::Common::Matrix2D;
using plx::Common::Quad;
using plx::PDF::Box;
using plx::PDF::IsAxisAlignedQuad;
using plx::PDF::QuadBBox;
using plx::PDF::TransformBox;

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

TEST(IsAxisAlignedQuadTest, UprightRectangleMatchingItsBoxOnly) {
    const Box box{0, 0, 10, 5};
    EXPECT_TRUE(IsAxisAlignedQuad(box, {0, 0, 10, 0, 10, 5, 0, 5}));
    EXPECT_TRUE(IsAxisAlignedQuad(box, {0, 0.0005, 10, 0, 10, 5, 0, 5}));
    EXPECT_FALSE(IsAxisAlignedQuad(box, {0, 0, 10, 1, 10, 6, 0, 5}));
    EXPECT_FALSE(IsAxisAlignedQuad({0, 0, 10, 6}, {0, 0, 10, 0, 10, 5, 0, 5}));
    EXPECT_EQ((Box{-1, 0, 10, 7}), QuadBBox({0, 0, 10, 1, 9, 7, -1, 5}));
}
