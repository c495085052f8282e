/*
 * Checks three geometry helpers: the bounding box of a path, the test for a path made only of
 * horizontal and vertical segments, and the box around transformed corners. Paths come as a list
 * of segment types beside a flat list of coordinates, and both path helpers answer false when the
 * coordinates run out.
 */
#include "PDF/Content/ElementGeometry.h"

#include <gtest/gtest.h>

#include <vector>

#include "PDF/Element.h"
#include "PDF/Rect.h"

namespace {

using plx::PDF::Element;

// Types 1 and 2 take two coordinates, 3 takes six, 4 and 5 take four, and 6 takes none.
struct Path {
    std::vector<uint8_t> types;
    std::vector<double> coords;
};

TEST(ElementGeometryTest, PathBoxTakesInEverySegmentAndStopsAtTruncatedData) {
    struct Case {
        const char* name;
        Path path;
        bool ok;
        double x1, y1, x2, y2;
    };
    // The rectangle is x, y, width, height, so 10 with width -4 spans 6 to 10. Control points
    // widen the box even where the curve does not reach them. A failed call still writes its
    // outputs: the first point when the curve is cut short, the inverted starting extremes when no
    // point was read.
    const Case cases[] = {
        {"line", {{1, 2}, {10, 20, 30, 5}}, true, 10, 5, 30, 20},
        {"rect with negative size", {{5}, {10, 10, -4, 6}}, true, 6, 10, 10, 16},
        {"curve control points count", {{1, 3}, {0, 0, -5, 9, 3, 4, 2, 2}}, true, -5, 0, 3, 9},
        {"conic", {{1, 4}, {0, 0, 7, -1, 2, 2}}, true, 0, -1, 7, 2},
        {"close adds nothing", {{1, 6, 9}, {1, 2}}, true, 1, 2, 1, 2},
        {"truncated curve", {{1, 3}, {0, 0, 5, 5}}, false, 0, 0, 0, 0},
        {"only a close", {{6}, {}}, false, 1e300, 1e300, -1e300, -1e300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double x1, y1, x2, y2;
        const bool ok =
            plx::PDF::CalcPathBBox(c.path.coords.data(), c.path.coords.size(), x1, y1, x2, y2,
                                   c.path.types.data(), c.path.types.data() + c.path.types.size());
        EXPECT_EQ(c.ok, ok);
        EXPECT_DOUBLE_EQ(c.x1, x1);
        EXPECT_DOUBLE_EQ(c.y1, y1);
        EXPECT_DOUBLE_EQ(c.x2, x2);
        EXPECT_DOUBLE_EQ(c.y2, y2);
    }
    double x1, y1, x2, y2;
    EXPECT_FALSE(plx::PDF::CalcPathBBox(nullptr, 0, x1, y1, x2, y2, nullptr, nullptr));
}

TEST(ElementGeometryTest, RectilinearPathsHaveOnlyHorizontalAndVerticalSegments) {
    struct Case {
        const char* name;
        Path path;
        bool rectilinear;
    };
    // The closing segment counts too: from (10, 10) back to (0, 0) it is diagonal. A curve is
    // refused even when its points lie on one line.
    const Case cases[] = {
        {"closed square", {{1, 2, 2, 2, 6}, {0, 0, 10, 0, 10, 10, 0, 10}}, true},
        {"diagonal closing segment", {{1, 2, 2, 6}, {0, 0, 10, 0, 10, 10}}, false},
        {"diagonal line", {{1, 2}, {0, 0, 10, 10}}, false},
        {"rectangle", {{5, 6}, {0, 0, 3, 4}}, true},
        {"curve", {{1, 3}, {0, 0, 1, 0, 2, 0, 3, 0}}, false},
        {"truncated", {{1, 2}, {0, 0, 1}}, false},
        {"empty", {{}, {}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.rectilinear,
                  plx::PDF::IsRectilinearPath(c.path.coords.data(), c.path.coords.size(),
                                              c.path.types.data(), c.path.types.size()));
    }
}

TEST(ElementGeometryTest, BoxCornersGoThroughTheMatrix) {
    plx::PDF::Rect box;
    // A quarter turn: (x, y) -> (-y, x).
    plx::PDF::TransformBoxCorners(plx::Common::Matrix2D(0, 1, -1, 0, 100, 0), box, 0, 0, 10, 20);
    // The shift makes x equal to 100 - y, so 0 to 20 becomes 80 to 100, stored in ascending order.
    EXPECT_DOUBLE_EQ(80, box.x1);
    EXPECT_DOUBLE_EQ(0, box.y1);
    EXPECT_DOUBLE_EQ(100, box.x2);
    EXPECT_DOUBLE_EQ(10, box.y2);
}

} // namespace
