/*
 * Checks the points computed for a line annotation's leader lines and caption, using plain
 * coordinates and no PDF document. Tables of named cases go through two static Compute functions,
 * and the resulting points are compared within 1e-5. Horizontal and vertical lines both occur, so
 * a mix-up of the axes or of the side of the line shows.
 */
#include <gtest/gtest.h>

#include "PDF/Annots/LineGeometry.h"

namespace {

using plx::PDF::Annots::CaptionLayout;
using plx::PDF::Annots::LeaderLines;
using plx::PDF::Annots::Vec2;

void ExpectNearPoint(Vec2 expected, Vec2 actual) {
    EXPECT_NEAR(expected.x, actual.x, 1e-5);
    EXPECT_NEAR(expected.y, actual.y, 1e-5);
}

TEST(LineGeometryTest, LeaderLinesCrossTheEndsClockwiseAndMoveOutwardsByTheOffset) {
    struct Case {
        const char* name;
        Vec2 p1, p2;
        double length, extension, offset;
        LeaderLines expected;
    };
    const Case cases[] = {
        {"rightwards", {0, 0}, {100, 0}, 10, 5, 2, {{-2, -10}, {-2, 5}, {102, -10}, {102, 5}}},
        {"upwards", {0, 0}, {0, 100}, 10, 0, 0, {{10, 0}, {0, 0}, {10, 100}, {0, 100}}},
        {"negative length", {0, 0}, {100, 0}, -10, 0, 0, {{0, 10}, {0, 0}, {100, 10}, {100, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clockwise from a rightward line is -y, so length 10 puts the "from" ends at y = -10 and
        // extension 5 puts the "to" ends at y = 5. Offset 2 gives x = -2 and x = 102.
        const LeaderLines l = LeaderLines::Compute(c.p1, c.p2, c.length, c.extension, c.offset);
        ExpectNearPoint(c.expected.start_from, l.start_from);
        ExpectNearPoint(c.expected.start_to, l.start_to);
        ExpectNearPoint(c.expected.end_from, l.end_from);
        ExpectNearPoint(c.expected.end_to, l.end_to);
    }
}

TEST(LineGeometryTest, CaptionIsCentredAndCutsTheLineOpenOrSitsOnTop) {
    // A line from (0, 0) to (100, 0) and one line of text (height 14.4).
    struct Case {
        const char* name;
        double width;
        bool top;
        Vec2 origin, first_start, second_start;
    };
    const Case cases[] = {
        {"inline: a gap 3 wider than the text", 40, false, {30, -4.8}, {28.5, 0}, {71.5, 0}},
        {"on top: halves meet in the middle", 40, true, {30, 4}, {50, 0}, {50, 0}},
        {"inline text longer than the line", 120, false, {-10, -4.8}, {0, 0}, {100, 0}},
        // Under 3 units shorter: the gap factor is negative and each half starts outside.
        {"inline text nearly as long", 98, false, {1, -4.8}, {-0.5, 0}, {100.5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Width 40 starts at (100 - 40) / 2 = 30, and its gap of 43 leaves 28.5 on either side. At
        // width 98 the gap is 101, hence -0.5 and 100.5; at 120 the halves are held at the line's
        // ends.
        const CaptionLayout l =
            CaptionLayout::Compute({0, 0}, {100, 0}, c.width, 14.4, c.top, 0, 0);
        EXPECT_NEAR(0, l.angle, 1e-12);
        ExpectNearPoint(c.origin, l.origin);
        ExpectNearPoint(c.first_start, l.first_start);
        ExpectNearPoint(c.second_start, l.second_start);
    }
}

TEST(LineGeometryTest, CaptionOffsetsRunAlongAndAcrossATurnedLine) {
    // Upwards: "along" is +y and "above" is -x.
    const CaptionLayout l = CaptionLayout::Compute({0, 0}, {0, 100}, 40, 14.4, true, 5, 2);
    EXPECT_NEAR(M_PI / 2, l.angle, 1e-12);
    // Along the line: (100 - 40) / 2 + 5 = 35. Across it: 4 + 2 = 6, which is x = -6 here.
    ExpectNearPoint({-6, 35}, l.origin);
}

} // namespace
