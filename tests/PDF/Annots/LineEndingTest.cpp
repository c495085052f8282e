/*
 * Checks the shapes that end a line, at the level of the operators written. The fixture opens a
 * document for each test, and Draw has the ending written through the builder and the writer, then
 * parses the content and keeps the path operators. Each call draws the segment as well as the
 * shape, from a far point to the end point where the shape sits. The shape's size comes from the
 * border width and is limited on short segments, and its direction follows the segment.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PDF/Annots/ContentOps.h"
#include "PDF/Annots/LineEnding.h"
#include "PDF/WriterTesting.h"

namespace {

using plx::PDF::Rect;
using plx::PDF::Annots::DrawLineEnding;
using plx::PDF::Annots::LineEnding;
using plx::PDF::Annots::Vec2;
using plx::test::ExpectOps;
using plx::test::ParseContentOps;
using plx::test::PathOps;

class LineEndingTest : public plx::test::WriterTest {
protected:
    // Opened before each test, as Draw writes through the builder and the writer.
    void SetUp() override { OpenDoc(); }
    // Draws one ending and answers the path operators written.
    std::vector<plx::test::ContentOp> Draw(Vec2 from, Vec2 to, double width,
                                           LineEnding::Style style, bool fill,
                                           Rect* box = nullptr) {
        // The drawing happens inside the callback, so its rectangle has to be handed out through
        // the pointer. Callers that do not need it leave the pointer out.
        const std::string content = Write([&] {
            const Rect r =
                DrawLineEnding(from, to, width, style, m_builder, m_writer.GetImpl(), fill);
            if (box) *box = r;
        });
        return PathOps(ParseContentOps(content));
    }
};

// A half of a horizontal line from its middle (50, 0) to its end (0, 0), border width 1: the
// ending's size is 5 * 1 + 2 = 7, an arrow's base lies 7 cos 30° = 6.0622 from the tip.
TEST_F(LineEndingTest, EveryStyleDrawsItsShapeAtTheEndPoint) {
    // The size 7 in other forms: h = 4.667 is half the length of the butt and slash strokes, and s
    // is 7 sin 45°, half the diamond's diagonal.
    const double c = 6.0621778, h = 7 / 1.5, s = 4.9497475;
    struct Case {
        LineEnding::Style style;
        std::vector<plx::test::ExpectedOp> ops;
    };
    // Segment and shape share one path and one painting operator. The segment stops where a closed
    // shape begins, at x = 7 for the square and x = 9.9 for the diamond, so that it does not run
    // through the inside. Fill is asked for in every case, but only the four closed shapes are
    // painted with B*; the open ones are just stroked.
    const Case cases[] = {
        {LineEnding::e_Square,
         {{"m", {50, 0}},
          {"l", {7, 0}},
          {"l", {7, 3.5}},
          {"l", {0, 3.5}},
          {"l", {0, -3.5}},
          {"l", {7, -3.5}},
          {"l", {7, 0}},
          {"B*", {}}}},
        {LineEnding::e_Diamond,
         {{"m", {50, 0}},
          {"l", {2 * s, 0}},
          {"l", {s, -s}},
          {"l", {0, 0}},
          {"l", {s, s}},
          {"l", {2 * s, 0}},
          {"B*", {}}}},
        {LineEnding::e_OpenArrow,
         {{"m", {50, 0}},
          {"l", {0, 0}},
          {"m", {c, 3.5}},
          {"l", {0, 0}},
          {"l", {c, -3.5}},
          {"S", {}}}},
        {LineEnding::e_ClosedArrow,
         {{"m", {50, 0}},
          {"l", {c, 0}},
          {"l", {c, 3.5}},
          {"l", {0, 0}},
          {"l", {c, -3.5}},
          {"l", {c, 0}},
          {"B*", {}}}},
        {LineEnding::e_Butt,
         {{"m", {50, 0}}, {"l", {0, 0}}, {"m", {0, h}}, {"l", {0, -h}}, {"S", {}}}},
        {LineEnding::e_ROpenArrow,
         {{"m", {50, 0}},
          {"l", {c, 0}},
          {"l", {0, -3.5}},
          {"m", {c, 0}},
          {"l", {0, 3.5}},
          {"S", {}}}},
        {LineEnding::e_RClosedArrow,
         {{"m", {50, 0}},
          {"l", {c, 0}},
          {"l", {0, -3.5}},
          {"l", {0, 3.5}},
          {"l", {c, 0}},
          {"B*", {}}}},
        {LineEnding::e_Slash,
         {{"m", {50, 0}},
          {"l", {0, 0}},
          {"m", {-h / 2, h * 0.8660254}},
          {"l", {h / 2, -h * 0.8660254}},
          {"S", {}}}},
    };
    // This c is the case and hides the length c used in the table.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        ExpectOps(c.ops, Draw({50, 0}, {0, 0}, 1, c.style, true));
    }
}

TEST_F(LineEndingTest, CircleIsASegmentOfItsOwnThenAFullCircleOfFixedRadius) {
    // Radius 3 * 1 + 1 = 4 even on a half too short for an ending of size 7.
    const double k = 4 * 0.5522847;
    for (Vec2 from : {Vec2{50, 0}, Vec2{5, 0}}) {
        SCOPED_TRACE(from.x);
        // The segment is stroked first, so the fill applies to the circle's path alone. The circle
        // starts at (8, 0), its far side from the end point, and goes round counter-clockwise.
        // From x = 5 the segment is still drawn to x = 8, because the radius does not shrink with
        // the length.
        ExpectOps({{"m", {from.x, 0}},
                   {"l", {8, 0}},
                   {"S", {}},
                   {"m", {8, 0}},
                   {"l", {8, 0}},
                   {"c", {8, k, 4 + k, 4, 4, 4}},
                   {"c", {4 - k, 4, 0, k, 0, 0}},
                   {"c", {0, -k, 4 - k, -4, 4, -4}},
                   {"c", {4 + k, -4, 8, -k, 8, 0}},
                   {"B*", {}}},
                  Draw(from, {0, 0}, 1, LineEnding::e_Circle, true), 1e-3);
    }
}

TEST_F(LineEndingTest, ShortHalfLimitsTheSizeToSevenTenthsOfItsLength) {
    // 0.7 * 5 = 3.5 instead of 7.
    const double c = 3.5 * 0.8660254;
    // The base corners shrink with the size, to 3.5 / 2 = 1.75. Without fill the closed arrow is
    // painted with S.
    ExpectOps({{"m", {5, 0}},
               {"l", {c, 0}},
               {"l", {c, 1.75}},
               {"l", {0, 0}},
               {"l", {c, -1.75}},
               {"l", {c, 0}},
               {"S", {}}},
              Draw({5, 0}, {0, 0}, 1, LineEnding::e_ClosedArrow, false));
}

TEST_F(LineEndingTest, ShapesTurnWithTheSegment) {
    // Upwards from (0, 0) to (0, 100): the arrow's base is below the tip, across x.
    const double c = 100 - 6.0621778;
    // The first base corner lies to the right of the direction drawn: x = 3.5 when going up, and y
    // = 3.5 in the leftward cases above.
    ExpectOps({{"m", {0, 0}},
               {"l", {0, c}},
               {"l", {3.5, c}},
               {"l", {0, 100}},
               {"l", {-3.5, c}},
               {"l", {0, c}},
               {"S", {}}},
              Draw({0, 0}, {0, 100}, 1, LineEnding::e_ClosedArrow, false));
}

TEST_F(LineEndingTest, PlainSegmentKeepsTheFillFlagAndAnswersItsStrokedBox) {
    // A value outside the enum is drawn like no ending at all.
    for (LineEnding::Style style :
         {LineEnding::e_None, LineEnding::e_Unknown, static_cast<LineEnding::Style>(42)}) {
        for (bool before : {false, true}) {
            SCOPED_TRACE(std::to_string(style) + (before ? " filled before" : ""));
            // The flag is set on the builder's own element and the opposite is passed as the fill
            // argument. The painting operator shows which one counts: B* appears when the element
            // was filled before.
            m_builder.GetElement().SetPathFill(before);
            Rect box;
            ExpectOps({{"m", {50, 0}}, {"l", {0, 0}}, {before ? "B*" : "S", {}}},
                      Draw({50, 0}, {0, 0}, 1, style, !before, &box));
            // The segment from 0 to 50 grows by half the border width, 0.5, on every side.
            EXPECT_TRUE(box.Equals(Rect(-0.5, -0.5, 50.5, 0.5)));
        }
    }
}

TEST_F(LineEndingTest, NamesMapToStylesAndUnknownNamesToUnknown) {
    EXPECT_EQ(LineEnding::e_OpenArrow, LineEnding::FromName("OpenArrow"));
    EXPECT_EQ(LineEnding::e_None, LineEnding::FromName("None"));
    EXPECT_EQ(LineEnding::e_Butt, LineEnding::FromName("Butt"));
    // An unknown name is not the same as None, although both draw a plain segment. Matching is by
    // case, so openarrow is unknown too.
    EXPECT_EQ(LineEnding::e_Unknown, LineEnding::FromName("Foo"));
    EXPECT_EQ(LineEnding::e_Unknown, LineEnding::FromName("openarrow"));
}

} // namespace
