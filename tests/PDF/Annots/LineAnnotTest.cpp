/*
 * Checks line annotations, from their entries to the drawn result. The tests on loose dictionaries
 * read and write /L and the presentation entries, and show that setting a point or changing the
 * rectangle keeps /L and /Rect in step. The tests that use Refreshed or RefreshedAnnot compare the
 * path operators written: leader lines first, then two halves that each run from the middle, or
 * from the caption's gap, to their own ending. The library must be initialised before captions are
 * measured, which the fixture does for the whole suite.
 */
#include "PDF/Annots/Line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PDF/Annots/AnnotDoc.h"
#include "PDF/Annots/ContentOps.h"
#include "PDF/Quillo.h"
#include "SDF/Objects/Obj.h"
#include "Support/Raises.h"

namespace {

using plx::PDF::Point;
using plx::PDF::Rect;
using plx::PDF::Annots::Line;
using plx::test::AppearancePathOps;
using plx::test::Entry;
using plx::test::ExpectOps;
using plx::test::ParseContentOps;

constexpr const char* kBadL = "Line annotation does not have a correct L entry, which is required.";

// Captions measure text in a standard font, which the library's resources hold.
class LineAnnotTest : public ::testing::Test {
protected:
    // Runs once before the first fixture is built, so m_doc never exists outside the span between
    // Initialize and Terminate.
    static void SetUpTestSuite() { plx::Quillo::Initialize(); }
    static void TearDownTestSuite() { plx::Quillo::Terminate(); }

    // A line annotation of the document with the given entries, its appearance refreshed.
    Line Refreshed(const std::string& entries) {
        return plx::test::RefreshedAnnot<Line>(m_doc, "<< /Subtype /Line " + entries + " >>");
    }

    plx::test::AnnotDoc m_doc;
};

// Just wrapping a dictionary can change it: a /Line without /L gets both points at the origin, and
// the rectangle grows to take them in.
TEST_F(LineAnnotTest, ConstructorGivesALineWithoutLTheOrigin) {
    Line line(m_doc.Dict("<< /Subtype /Line /Rect [10 10 20 20] >>"));
    EXPECT_EQ("[0 0 0 0]", Entry(line.GetSDFObj(), "L"));
    EXPECT_EQ("[0 0 20 20]", Entry(line.GetSDFObj(), "Rect"));
    // Other subtypes get no L.
    Line other(m_doc.Dict("<< /Subtype /PolyLine /Rect [10 10 20 20] >>"));
    EXPECT_EQ("none", Entry(other.GetSDFObj(), "L"));
    // A null object can be wrapped without an exception; it is only reported as invalid.
    Line invalid(nullptr);
    EXPECT_FALSE(invalid.IsValid());
}

// The start needs two numbers and otherwise reads as (-1, -1). The end needs at least a third one,
// a missing fourth counts as 0, and anything shorter raises.
TEST_F(LineAnnotTest, PointsAreReadFromLAndWrittenBack) {
    struct Case {
        const char* l;
        Point start;
        const char* end_or_error; // "x y" or "raises"
        const char* l_after_set_end;
    };
    const Case cases[] = {
        {"[1 2 3 4]", {1, 2}, "3 4", "[1 2 7 8]"},
        {"[10 20 30]", {10, 20}, "30 0", "[10 20 7 8]"},
        {"[10 20]", {10, 20}, "raises", "[10 20 7 8]"},
        {"[10]", {-1, -1}, "raises", "[0 0 7 8]"},
        {"/Foo", {-1, -1}, "raises", "[0 0 7 8]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.l);
        Line line(m_doc.Dict(std::string("<< /Rect [0 0 1 1] /L ") + c.l + " >>"));
        const Point start = line.GetStartPoint();
        EXPECT_EQ(c.start.x, start.x);
        EXPECT_EQ(c.start.y, start.y);
        if (std::string(c.end_or_error) == "raises") {
            EXPECT_RAISES(line.GetEndPoint(), "false", kBadL);
        } else {
            const Point end = line.GetEndPoint();
            EXPECT_EQ(c.end_or_error,
                      std::to_string(int(end.x)) + " " + std::to_string(int(end.y)));
        }
        // Setting the end keeps a start that has both its numbers. Otherwise the start is stored
        // as 0 0, not as the (-1, -1) that was read.
        line.SetEndPoint(Point{7, 8});
        EXPECT_EQ(c.l_after_set_end, Entry(line.GetSDFObj(), "L"));
        // Only the point being set grows the rectangle: a start at (10, 20) stays outside it.
        EXPECT_EQ("[0 0 7 8]", Entry(line.GetSDFObj(), "Rect"));
    }
    Line fresh(m_doc.Dict("<< /Rect [0 0 1 1] >>"));
    // The other point is filled in as the origin. The rectangle [0 0 1 1] is stretched to x = -3
    // and y = 4.
    fresh.SetStartPoint(Point{-3, 4});
    EXPECT_EQ("[-3 4 0 0]", Entry(fresh.GetSDFObj(), "L"));
    EXPECT_EQ("[-3 0 1 4]", Entry(fresh.GetSDFObj(), "Rect"));
    fresh.SetStartPoint(Point{5, 6});
    EXPECT_EQ("[5 6 0 0]", Entry(fresh.GetSDFObj(), "L"));
    // An entry of the wrong type raises, where an array that is too short gives the (-1, -1) seen
    // above.
    EXPECT_THROW(Line(m_doc.Dict("<< /L [1 /X 3 4] >>")).GetStartPoint(), plx::Common::Exception);
}

TEST_F(LineAnnotTest, PresentationEntries) {
    // Lists that are too short are allowed: one name in /LE sets the start style and leaves the
    // end at none, and one number in /CO leaves the vertical offset at 0.
    Line set(m_doc.Dict("<< /LE [/OpenArrow] /LL 10 /LLE 5 /LLO 2 /Cap true /CP /Top /CO [3] >>"));
    EXPECT_EQ(Line::e_OpenArrow, set.GetStartStyle());
    EXPECT_EQ(Line::e_None, set.GetEndStyle());
    EXPECT_EQ(10, set.GetLeaderLineLength());
    EXPECT_EQ(5, set.GetLeaderLineExtensionLength());
    EXPECT_EQ(2, set.GetLeaderLineOffset());
    EXPECT_TRUE(set.GetShowCaption());
    EXPECT_EQ(Line::e_Top, set.GetCaptionPosition());
    EXPECT_EQ(3, set.GetTextHOffset());
    EXPECT_EQ(0, set.GetTextVOffset());

    // An unknown style name is told apart from a missing one. Caption positions are matched by
    // case, so /top falls back to inline.
    Line other(m_doc.Dict("<< /LE [/Foo /Bar] /CP /top /CO [3 4] >>"));
    EXPECT_EQ(Line::e_Unknown, other.GetStartStyle());
    EXPECT_EQ(Line::e_Unknown, other.GetEndStyle());
    EXPECT_EQ(Line::e_Inline, other.GetCaptionPosition());
    EXPECT_EQ(4, other.GetTextVOffset());

    // Every entry has a default, so a bare dictionary can be asked without an exception.
    Line bare(m_doc.Dict("<< >>"));
    EXPECT_EQ(Line::e_None, bare.GetStartStyle());
    EXPECT_EQ(0, bare.GetLeaderLineLength());
    EXPECT_FALSE(bare.GetShowCaption());
    EXPECT_EQ(Line::e_Inline, bare.GetCaptionPosition());
    EXPECT_EQ(0, bare.GetTextHOffset());
    EXPECT_RAISES(Line(nullptr).GetLeaderLineLength(), "this->IsValid()",
                  "Operation on invalid object");
}

TEST_F(LineAnnotTest, ChangingTheRectangleMapsBothPoints) {
    Line line(m_doc.Dict("<< /Rect [0 0 100 100] /L [50 50 100 100] >>"));
    // The width doubles and the height halves, so (50, 50) goes to (100, 25) and (100, 100) to
    // (200, 50).
    line.ChangeRectImpl(Rect(0, 0, 200, 50));
    EXPECT_EQ("[100 25 200 50]", Entry(line.GetSDFObj(), "L"));
    EXPECT_EQ("[0 0 200 50]", Entry(line.GetSDFObj(), "Rect"));
}

TEST_F(LineAnnotTest, ChangingARectangleOfNoWidthMovesThePointsWithoutScaling) {
    Line line(m_doc.Dict("<< /Rect [0 0 0 100] /L [0 0 0 100] >>"));
    // With a width of 0 there is no scale for x, and both points just move from 0 to 10. The
    // height still scales by 50 / 100, which takes y = 100 to 60.
    line.ChangeRectImpl(Rect(10, 10, 50, 60));
    EXPECT_EQ("[10 10 10 60]", Entry(line.GetSDFObj(), "L"));
}

// Either condition alone is enough: no /C, or a start and an end that coincide.
TEST_F(LineAnnotTest, NoAppearanceWithoutColourOrLength) {
    EXPECT_EQ("none", plx::test::AppearanceText(Refreshed("/Rect [0 0 100 10] /L [0 0 100 0]")));
    EXPECT_EQ("none",
              plx::test::AppearanceText(Refreshed("/Rect [0 0 100 10] /C [0] /L [5 5 5 5]")));
}

TEST_F(LineAnnotTest, HalvesRunFromTheMiddleToTheirEndings) {
    // The arrow's size is 7 at the default border width of 1. Its base lies 7 cos 30° from the
    // tip, and the base corners 7 sin 30° = 3.5 to either side.
    const double c = 6.0621778;
    const Line line =
        Refreshed("/Rect [0 -1 100 1] /C [1 0 0] /L [0 0 100 0] /LE [/ClosedArrow /None]");
    ExpectOps({{"m", {50, 0}},
               {"l", {c, 0}},
               {"l", {c, 3.5}},
               {"l", {0, 0}},
               {"l", {c, -3.5}},
               {"l", {c, 0}},
               {"S", {}},
               {"m", {50, 0}},
               {"l", {100, 0}},
               {"S", {}}},
              AppearancePathOps(line));
    // The arrow's base corners lie outside the rectangle given.
    const Rect rect = line.GetRect();
    // The corners reach 3.5 up and down while the given rectangle ends at 1. The stroke adds half
    // its width, 0.5, beyond the tip at x = 0.
    EXPECT_LE(rect.y1, -3.5);
    EXPECT_GE(rect.y2, 3.5);
    EXPECT_LE(rect.x1, -0.5);
}

TEST_F(LineAnnotTest, LeaderLinesComeBeforeTheHalves) {
    // Both leader lines share one path with a single S. They go 10 below the line for /LL and 5
    // above it for /LLE, and /LLO places them 2 beyond the ends, at x = -2 and 102.
    const Line line = Refreshed("/Rect [0 0 100 1] /C [0] /L [0 0 100 0] /LL 10 /LLE 5 /LLO 2");
    ExpectOps({{"m", {-2, -10}},
               {"l", {-2, 5}},
               {"m", {102, -10}},
               {"l", {102, 5}},
               {"S", {}},
               {"m", {50, 0}},
               {"l", {0, 0}},
               {"S", {}},
               {"m", {50, 0}},
               {"l", {100, 0}},
               {"S", {}}},
              AppearancePathOps(line));
    const Rect rect = line.GetRect();
    // The rectangle given ended at y = 0 and x = 100, so it has to grow for the leader lines.
    EXPECT_LE(rect.y1, -10);
    EXPECT_GE(rect.x2, 102);
}

TEST_F(LineAnnotTest, CaptionIsCentredInAGapOrSetOnTop) {
    // "Hi" in Helvetica at 12: (722 + 222) * 12 / 1000 = 11.328 wide, 14.4 high.
    const double start = (100 - 11.328) / 2, gap = (100 - 11.328 - 3) / 2;
    struct Case {
        const char* cp;
        double y;
        double first_start, second_start;
    };
    // An inline caption parts the halves and has its baseline 4.8 below the line. On top, the
    // baseline is 4 above it and both halves start at the middle, with no gap.
    const Case cases[] = {
        {"/Inline", -4.8, gap, 100 - gap},
        {"/Top", 4, 50, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cp);
        plx::test::AnnotDoc doc;
        const Line line = plx::test::RefreshedAnnot<Line>(
            doc, std::string("<< /Subtype /Line /Rect [0 0 100 1] /C [0 0 1] /L [0 0 100 0] "
                             "/Cap true /Contents (Hi) /CP ") +
                     c.cp + " >>");
        const std::string text = plx::test::AppearanceText(line);
        std::vector<std::string> names;
        std::vector<double> tm;
        // The text operators are picked out by hand, since AppearancePathOps below covers just the
        // path.
        for (const auto& op : ParseContentOps(text)) {
            if (op.op == "q" || op.op == "BT" || op.op == "Tj" || op.op == "ET" || op.op == "Q")
                names.push_back(op.op);
            if (op.op == "Tm") tm = op.nums;
        }
        // One q and one Q in the whole content: the text is wrapped, and the halves are not.
        EXPECT_EQ((std::vector<std::string>{"q", "BT", "Tj", "ET", "Q"}), names) << text;
        // The line is horizontal, so the text matrix holds a shift and no turn.
        ExpectOps({{"Tm", {1, 0, 0, 1, start, c.y}}}, {{"Tm", tm}});
        EXPECT_NE(std::string::npos, text.find("(Hi) Tj")) << text;
        ExpectOps({{"m", {c.first_start, 0}},
                   {"l", {0, 0}},
                   {"S", {}},
                   {"m", {c.second_start, 0}},
                   {"l", {100, 0}},
                   {"S", {}}},
                  AppearancePathOps(line));
        // The text's box grows the rectangle.
        EXPECT_GT(line.GetRect().y2, 1);
    }
}

} // namespace
