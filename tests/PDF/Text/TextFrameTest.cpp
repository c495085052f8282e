#include "PDF/Text/TextFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using plx::Common::Matrix2D;
using plx::PDF::TextFrame;

TEST(TextFrameTest, AngleCodesAndDerotatedMatrices) {
    struct Case {
        const char* name;
        Matrix2D t;
        int angle;
        Matrix2D derotated;
        bool turned; // else the derotated matrix is the given one, exactly
        bool vertical = false;
    } cases[] = {
        {"upright", Matrix2D(12, 0, 0, 12, 72, 700), 0, Matrix2D(12, 0, 0, 12, 72, 700), false},
        {"upright, skewed", Matrix2D(12, 0, 3, 12, 72, 700), 0, Matrix2D(12, 0, 3, 12, 72, 700),
         false},
        // Turned a quarter up: the text runs along +x again, and the origin turns with it.
        {"quarter turn", Matrix2D(0, 10, -10, 0, 100, 50), 24, Matrix2D(10, 0, 0, 10, 50, -100),
         true},
        {"quarter turn down", Matrix2D(0, -10, 10, 0, 100, 50), 24,
         Matrix2D(10, 0, 0, 10, -50, 100), true},
        {"upside down", Matrix2D(-8, 0, 0, -8, 10, 20), 49, Matrix2D(8, 0, 0, 8, -10, -20), true},
        // Written vertically, a quarter turn on: down the column is along +x, the column to
        // the right above, in layouts of their own.
        {"vertical", Matrix2D(12, 0, 0, 12, 72, 700), 50, Matrix2D(0, 12, -12, 0, -700, 72), true,
         true},
        {"vertical, turned a quarter up", Matrix2D(0, 10, -10, 0, 100, 50), 74,
         Matrix2D(0, 10, -10, 0, 100, 50), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextFrame frame;
        ASSERT_TRUE(frame.Set(c.t));
        if (c.vertical) frame.TurnForColumns();
        EXPECT_EQ(c.angle, frame.angle_code);
        EXPECT_NEAR(c.derotated.m_a, frame.derotated.m_a, 1e-9);
        EXPECT_NEAR(c.derotated.m_b, frame.derotated.m_b, 1e-9);
        EXPECT_NEAR(c.derotated.m_c, frame.derotated.m_c, 1e-9);
        EXPECT_NEAR(c.derotated.m_d, frame.derotated.m_d, 1e-9);
        EXPECT_NEAR(c.derotated.m_h, frame.derotated.m_h, 1e-9);
        EXPECT_NEAR(c.derotated.m_v, frame.derotated.m_v, 1e-9);
        EXPECT_EQ(c.turned, frame.turned);
        if (!c.turned) {
            EXPECT_EQ(0, std::memcmp(&c.t, &frame.derotated, sizeof c.t));
        }
    }
    TextFrame frame;
    EXPECT_FALSE(frame.Set(Matrix2D(0, 0, 1, 1, 0, 0)));
}
