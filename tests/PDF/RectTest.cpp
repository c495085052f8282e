/*
 * Pins down how Rect treats corners that are not in order. IntersectRect, Inflate and Equals work
 * on normalised corners, while UnionRect, an identity Transform and Attach take the fields as they
 * stand. The tests also cover the link between a rectangle and the SDF array it was read from,
 * including what is left after a refused array.
 */
#include "PDF/Rect.h"

#include <gtest/gtest.h>

#include "SDF/Objects/Array.h"
#include "Support/Raises.h"

using plx::Common::Matrix2D;
using plx::PDF::Rect;

namespace {

// Compares field by field without normalising, so (0, 0, 10, 10) and (10, 10, 0, 0) count as
// different. That is what lets the tests see whether a method put the corners in order.
void ExpectRect(double x1, double y1, double x2, double y2, const Rect& r) {
    EXPECT_DOUBLE_EQ(x1, r.x1);
    EXPECT_DOUBLE_EQ(y1, r.y1);
    EXPECT_DOUBLE_EQ(x2, r.x2);
    EXPECT_DOUBLE_EQ(y2, r.y2);
}

} // namespace

// Rectangles that only touch do not overlap: [0, 10] and [10, 20] share x = 10, a strip of no
// width. In the unnormalised case (10, 10, 0, 0) is first read as (0, 0, 10, 10), which leaves (5,
// 5, 10, 10).
TEST(RectTest, IntersectNormalisesAndRejectsEmptyOverlaps) {
    struct Case {
        const char* name;
        Rect a, b;
        bool overlap;
        Rect expected;
    } cases[] = {
        {"touching edge", {0, 0, 10, 10}, {10, 0, 20, 10}, false, {}},
        {"apart", {0, 0, 1, 1}, {5, 5, 6, 6}, false, {}},
        {"apart in y only", {0, 0, 10, 1}, {0, 5, 10, 6}, false, {}},
        {"unnormalised", {10, 10, 0, 0}, {5, 5, 15, 15}, true, {5, 5, 10, 10}},
        {"contained", {0, 0, 10, 10}, {2, 3, 4, 5}, true, {2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with values no case expects, so a result that was never written shows up. Without
        // an overlap the rectangle must become a default one.
        Rect r(7, 7, 7, 7);
        EXPECT_EQ(c.overlap, r.IntersectRect(c.a, c.b));
        ExpectRect(c.expected.x1, c.expected.y1, c.expected.x2, c.expected.y2, r);
    }
}

// Takes the smaller x1 and y1 and the larger x2 and y2 as they stand. For (10, 10, 0, 0) and (5,
// 5, 6, 6) that is min(10, 5) = 5 and max(0, 6) = 6; normalising first would have given (0, 0, 10,
// 10).
TEST(RectTest, UnionDoesNotNormalise) {
    Rect r(10, 10, 0, 0);
    r.UnionRect(Rect(5, 5, 6, 6));
    ExpectRect(5, 5, 6, 6, r);
    Rect s(0, 0, 1, 1);
    s.UnionRect(Rect(-1, 2, 3, 0.5));
    ExpectRect(-1, 0, 3, 1, s);
}

// The corners become (0, 0, 10, 10) before each side moves out by 2. A negative amount shrinks: -2
// + 3 = 1 and 12 - 3 = 9.
TEST(RectTest, InflateNormalisesFirst) {
    Rect r(10, 10, 0, 0);
    r.Inflate(2);
    ExpectRect(-2, -2, 12, 12, r);
    r.Inflate(-3);
    ExpectRect(1, 1, 9, 9, r);
}

// The first matrix maps (x, y) to (-y, x), so the corner (2, 1) lands on (-1, 2) and the result is
// the box around all four mapped corners. The second doubles and then shifts: (2, 4) goes to (9,
// 12).
TEST(RectTest, TransformBoundsTheMappedCorners) {
    ExpectRect(-1, 0, 0, 2, Rect(0, 0, 2, 1).Transform(Matrix2D(0, 1, -1, 0, 0, 0)));
    ExpectRect(5, 4, 9, 12, Rect(0, 0, 2, 4).Transform(Matrix2D(2, 0, 0, 2, 5, 4)));
    // The identity leaves an unnormalised rectangle as it is.
    ExpectRect(3, 3, 1, 1, Rect(3, 3, 1, 1).Transform(Matrix2D()));
    // Transform returns a new rectangle and leaves its own object alone.
    const Rect r(0, 0, 1, 1);
    r.Transform(Matrix2D(3, 0, 0, 3, 0, 0));
    ExpectRect(0, 0, 1, 1, r);
}

TEST(RectTest, EqualsComparesNormalisedCopiesTolerantly) {
    EXPECT_TRUE(Rect(0, 0, 1, 1).Equals(Rect(1, 1, 0, 0)));
    EXPECT_TRUE(Rect(0, 0, 1, 1).Equals(Rect(0, 0, 1 + 1e-16, 1)));
    EXPECT_FALSE(Rect(0, 0, 1, 1).Equals(Rect(0, 0, 1.001, 1)));
}

// Only x is out of order here, so 5 and 2 change places while 1 and 3 stay.
TEST(RectTest, NormalizeSwapsEachAxisIndependently) {
    Rect r(5, 1, 2, 3);
    r.Normalize();
    ExpectRect(2, 1, 5, 3, r);
    EXPECT_EQ(nullptr, r.GetArray());
}

// Numbers past the fourth are ignored, here 99. Attaching null is no error: it returns false,
// zeroes the rectangle and forgets the earlier array.
TEST(RectTest, AttachReadsFourNumbersAndRemembersTheArray) {
    plx::SDF::Array array;
    for (double v : {10.0, 20.0, 0.0, 5.0, 99.0}) array.PushBackNumber(v);
    Rect r;
    EXPECT_TRUE(r.Attach(&array));
    ExpectRect(10, 20, 0, 5, r); // kept as stored, not normalised
    EXPECT_EQ(&array, r.GetArray());
    EXPECT_FALSE(r.Attach(nullptr));
    ExpectRect(0, 0, 0, 0, r);
    EXPECT_EQ(nullptr, r.GetArray());
}

// Both arrays fail at the fourth element, one because it is missing and one because it is a name.
// After the raise the rectangle must hold its old values and must not remember the refused array.
TEST(RectTest, AttachOfShortOrNonNumericArrayRaisesAndKeepsTheRectangle) {
    plx::SDF::Array short_array;
    for (double v : {1.0, 2.0, 3.0}) short_array.PushBackNumber(v);
    plx::SDF::Array with_name;
    for (double v : {1.0, 2.0, 3.0}) with_name.PushBackNumber(v);
    with_name.PushBackName("Four");
    for (plx::SDF::Array* array : {&short_array, &with_name}) {
        Rect r(1, 2, 3, 4);
        EXPECT_THROW(r.Attach(array), plx::Common::Exception);
        ExpectRect(1, 2, 3, 4, r);
        EXPECT_EQ(nullptr, r.GetArray());
    }
    Rect r;
    EXPECT_RAISES_MSG(r.Attach(&with_name), "GetNumber() can't be invoked on Obj of this type.");
}
