/*
 * Checks how path operators become path elements: the segments and points, the paint and clip
 * flags, the bounding box with its stroke, and the sorting into painting and clipping elements.
 * Each test reads a short content string through the fixture and compares what the reader hands
 * out. The reader uses one element for the whole level, so values are copied or checked before the
 * next step.
 */
#include <gtest/gtest.h>

#include <vector>

#include "PDF/ContentReading.h"
#include "PDF/Content/ElementGeometry.h"
#include "PDF/Content/GState.h"
#include "PDF/Rect.h"

namespace {

using plx::PDF::Element;
using plx::PDF::Rect;

// In `types`, 1 is a move, 2 a line, 3 a curve, 5 a rectangle and 6 a close. A close adds no
// points, and a rectangle adds its four operands.
struct PathCase {
    const char* content;
    std::vector<uint8_t> types;
    std::vector<double> points;
    bool stroke, fill, winding;
};

class ElementPathTest : public plx::test::ContentTest {};

TEST_F(ElementPathTest, ConstructionOperatorsBuildOnePaintedPath) {
    // Among the edge cases, a close with no path is dropped and repeated closes count once. The v
    // operator repeats the current point as the first control point (1 1 1 1 3 4 5 6), and y
    // repeats the end point as the second.
    const PathCase cases[] = {
        {"10 20 m 30 40 l S", {1, 2}, {10, 20, 30, 40}, true, false, false},
        {"10 20 30 40 re f", {5}, {10, 20, 30, 40}, false, true, true},
        {"h 10 20 30 40 re f*", {5}, {10, 20, 30, 40}, false, true, false},
        // A lineto without moveto starts at the current point (the end of the last path).
        {"0 0 m 5 5 l n 7 8 l S", {1, 2}, {5, 5, 7, 8}, true, false, false},
        {"0 0 m 1 1 l h h s", {1, 2, 6}, {0, 0, 1, 1}, true, false, false},
        {"0 0 m 1 2 3 4 5 6 c B", {1, 3}, {0, 0, 1, 2, 3, 4, 5, 6}, true, true, true},
        {"1 1 m 3 4 5 6 v B*", {1, 3}, {1, 1, 1, 1, 3, 4, 5, 6}, true, true, false},
        {"1 1 m 3 4 5 6 y b", {1, 3, 6}, {1, 1, 3, 4, 5, 6, 5, 6}, true, true, true},
        {"1 1 m 2 2 l b*", {1, 2, 6}, {1, 1, 2, 2}, true, true, false},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.content);
        // The last element is the path of interest (one case paints two).
        Read(c.content);
        Element* last = nullptr;
        std::vector<uint8_t> types;
        std::vector<double> points;
        bool stroke = false, fill = false, winding = false;
        while (Element* next = m_reader.Next()) {
            ASSERT_EQ(Element::e_path, next->GetType());
            last = next;
            // Copied in the loop, since the next call to Next may overwrite the element's arrays.
            types.assign(next->GetPathTypes(), next->GetPathTypes() + next->GetPathTypesCount());
            points.assign(next->GetPathPoints(), next->GetPathPoints() + next->GetPathPointCount());
            stroke = next->IsStroked();
            fill = next->IsFilled();
            winding = next->IsWindingFill();
        }
        ASSERT_NE(nullptr, last);
        EXPECT_EQ(c.types, types);
        EXPECT_EQ(c.points, points);
        EXPECT_EQ(c.stroke, stroke);
        EXPECT_EQ(c.fill, fill);
        // The winding rule is compared only for paths that are filled.
        if (c.fill) {
            EXPECT_EQ(c.winding, winding);
        }
    }
}

TEST_F(ElementPathTest, ClipFlagsBelongToThePathThatEnds) {
    Read("0 0 10 10 re W* n 0 0 m 5 5 l S");
    Element& clip = NextElement();
    EXPECT_TRUE(clip.IsClippingPath());
    // W* clips by the even-odd rule, so the winding flag is off.
    EXPECT_FALSE(clip.IsClipWindingFill());
    EXPECT_FALSE(clip.IsStroked() || clip.IsFilled());
    Element& line = NextElement();
    // The clip ended with n, and the next path starts without it or its rectangle.
    EXPECT_FALSE(line.IsClippingPath());
    EXPECT_EQ(2, line.GetPathTypesCount());
}

TEST_F(ElementPathTest, BoxGrowsByTheStrokeInUserSpace) {
    struct Case {
        const char* content;
        double x1, y1, x2, y2;
    };
    // In the miter case half the width is 1, times the limit 10 gives 10 on each side, so 0 to 10
    // becomes -10 to 20. In the last case the matrix maps 5 to 2 * 5 + 100 = 110 and 3 * 5 + 100 =
    // 115.
    const Case cases[] = {
        // Axis-aligned: half the width, whatever the miter limit.
        {"2 w 0 j 10 M 0 0 m 10 0 l 10 10 l 0 10 l h S", -1, -1, 11, 11},
        // A diagonal closing segment: the miter limit counts.
        {"2 w 0 j 10 M 0 0 m 10 0 l 10 10 l h S", -10, -10, 20, 20},
        // A single segment never grows by the miter.
        {"2 w 0 j 10 M 0 0 m 10 10 l S", -1, -1, 11, 11},
        {"2 w 1 j 0 0 m 10 0 l 10 10 l h S", -1, -1, 11, 11},
        {"0 0 m 10 0 l 10 10 l h f", 0, 0, 10, 10},
        // A hairline grows by 0.001 after the transform.
        {"0 w 2 0 0 2 0 0 cm 0 0 5 5 re S", -0.001, -0.001, 10.001, 10.001},
        {"2 0 0 3 100 100 cm 0 0 5 5 re f", 100, 100, 110, 115},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        Read(c.content);
        Rect box;
        ASSERT_TRUE(NextElement().GetBBox(box));
        EXPECT_NEAR(c.x1, box.x1, 1e-9);
        EXPECT_NEAR(c.y1, box.y1, 1e-9);
        EXPECT_NEAR(c.x2, box.x2, 1e-9);
        EXPECT_NEAR(c.y2, box.y2, 1e-9);
    }
}

TEST_F(ElementPathTest, PaintingAndClippingClassification) {
    Read("0 0 m 1 1 l n 0 0 1 1 re W n 0 0 1 1 re f q Q");
    std::vector<std::pair<bool, bool>> seen;
    Types([&](Element& el) {
        seen.emplace_back(plx::PDF::IsPaintingElement(el), plx::PDF::IsClippingElement(el));
    });
    // In order: the path ended by n, the clip, the fill, then q and Q, which neither paint nor
    // clip.
    const std::vector<std::pair<bool, bool>> expected = {
        {false, false}, {false, true}, {true, false}, {false, false}, {false, false}};
    EXPECT_EQ(expected, seen);
}

} // namespace
