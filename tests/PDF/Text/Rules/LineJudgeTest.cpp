#include "PDF/Text/Rules/LineJudge.h"

#include <gtest/gtest.h>

#include "PDF/Text/RunFixture.h"

using plx::PDF::JudgeSameLine;
using plx::PDF::LineEvidence;
using plx::PDF::LineRule;
using plx::PDF::LineVerdict;
using plx::test::MakeRun;

namespace {

// The later run of a line case: its text, where it stands and how it was drawn. The earlier
// run is "abcd" from (0, 0), glyphs 5 wide and 10 high: mean character width 5.
struct Later {
    const char16_t* text;
    double x, y;
    double height = 10;
    double tj = 0;
    bool mirrored = false;
    bool marks = false;
};

LineVerdict JudgeDrawnNext(const Later& later) {
    const auto a = MakeRun(u"abcd", 0, 0, 5, 10);
    const auto b = MakeRun(later.text, later.x, later.y, 5, later.height);
    b->marks_only = later.marks;
    return JudgeSameLine(LineEvidence::OfDrawnNext(*a, *b, later.tj, later.mirrored));
}

} // namespace

TEST(LineJudgeTest, RunsDrawnNextGoOnTheLineByTheirPlacesAndTheDrawingOrder) {
    struct Case {
        const char* name;
        Later b;
        bool same;
        LineRule rule;
    } cases[] = {
        {"next word", {u"cd", 24, 0}, true, LineRule::e_same_baseline},
        {"other baseline", {u"cd", 24, 6}, false, LineRule::e_other_line},
        {"much taller", {u"cd", 24, 0, 17}, false, LineRule::e_other_size},
        {"touching", {u"cd", 20, 0}, true, LineRule::e_touching},
        {"set over the start", {u"cd", 2, 0}, false, LineRule::e_set_over},
        {"a letter set over the start", {u"c", 2, 0}, true, LineRule::e_touching},
        {"set over in mirrored mode", {u"cd", 2, 0, 10, 0, true}, true, LineRule::e_mirrored_touch},
        {"far after positive TJ", {u"cd", 30, 0, 10, 1}, false, LineRule::e_beyond_reach},
        {"far after negative TJ", {u"cd", 30, 0, 10, -1}, true, LineRule::e_same_baseline},
        {"far without TJ", {u"cd", 40, 0}, false, LineRule::e_beyond_reach},
        {"far in mirrored mode", {u"cd", 24, 0, 10, 0, true}, false, LineRule::e_beyond_reach},
        {"raised but overlapping", {u"cd", 26, 2}, true, LineRule::e_overlapping},
        {"marks lowered clear of the line",
         {u"c", 28, -5.5, 4.1, 0, false, true},
         true,
         LineRule::e_same_baseline},
        {"lowered clear of the line, a character off",
         {u"c", 23, -5.5, 4.1},
         true,
         LineRule::e_within_a_character},
        {"lowered clear of the line, further off",
         {u"c", 28, -5.5, 4.1},
         false,
         LineRule::e_offset_apart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LineVerdict verdict = JudgeDrawnNext(c.b);
        EXPECT_EQ(c.same, verdict.same);
        EXPECT_EQ(c.rule, verdict.rule);
    }
}

// Runs drawn next where the earlier one is not the text of its line: a script at the line's
// end, measured across by the text it stands on, and a drop cap drawn before its line.
TEST(LineJudgeTest, RunsDrawnNextAreMeasuredAcrossByTheTextOfTheirLine) {
    // The line's text "abcd" from (0, 0), 10 high; a subscript "3" after it, 7 high and 2.5
    // lower; or a lone letter 33 high standing on the third line, whose text is 8 high.
    const auto text = MakeRun(u"abcd", 0, 0, 5, 10);
    const auto subscript = MakeRun(u"3", 20, -2.5, 5, 7);
    // The earlier run when it is not the subscript: its glyphs, start, baseline, glyph width
    // and height.
    struct Earlier {
        const char16_t* text;
        double x, y, advance, height;
    };
    struct Case {
        const char* name;
        Earlier a;
        bool on_text; // measured across by the line's text
        Later b;
        bool same;
        LineRule rule;
    } cases[] = {
        {"a superscript after a subscript, by the text it stands on",
         {nullptr},
         true,
         {u"-", 26, 3.5, 7},
         true,
         LineRule::e_overlapping},
        {"a superscript after a subscript, by the subscript",
         {nullptr},
         false,
         {u"-", 26, 3.5, 7},
         false,
         LineRule::e_other_line},
        {"a drop cap before its line",
         {u"Y", 0, -24, 22, 33},
         false,
         {u"OU", 24, 0, 8},
         true,
         LineRule::e_drop_cap},
        {"a tall letter standing on the line",
         {u"Y", 0, 0, 22, 33},
         false,
         {u"OU", 24, 0, 8},
         false,
         LineRule::e_other_size},
        {"a drop cap clear of the line's start",
         {u"Y", 0, -24, 22, 33},
         false,
         {u"OU", 50, 0, 8},
         false,
         LineRule::e_other_line},
        {"a tall figure before the line",
         {u"1", 0, -24, 22, 33},
         false,
         {u"OU", 24, 0, 8},
         false,
         LineRule::e_other_line},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Earlier& e = c.a;
        const auto cap = e.text ? MakeRun(e.text, e.x, e.y, e.advance, e.height) : nullptr;
        const auto& a = cap ? *cap : *subscript;
        const auto b = MakeRun(c.b.text, c.b.x, c.b.y, 5, c.b.height);
        LineEvidence evidence = LineEvidence::OfDrawnNext(a, *b, 0, false);
        if (c.on_text) evidence.OnBodies(*text, *b);
        const LineVerdict verdict = JudgeSameLine(evidence);
        EXPECT_EQ(c.same, verdict.same);
        EXPECT_EQ(c.rule, verdict.rule);
    }
}

TEST(LineJudgeTest, RunsMetByTheirPlacesAreScoredForWhereTheyGo) {
    // Runs of height 10 and glyphs 5 wide: mean character width 5, join reach 7.5.
    struct Case {
        const char* name;
        double bx, by, bheight;
        LineRule rule;
        double score;
    } cases[] = {
        {"other baseline", 20, 6, 10, LineRule::e_other_line, 1000000},
        {"other height", 20, 0, 17, LineRule::e_other_size, 100000},
        {"touching", 20, 0, 10, LineRule::e_touching, 0 - 1000000},
        {"overlapping much", 14, 0, 10, LineRule::e_set_over, (6 - 3) * 10000 + 1000},
        {"near", 24, 0, 10, LineRule::e_within_reach, 4 - 100000},
        {"far", 30, 0, 10, LineRule::e_beyond_reach, (10 - 7.5) * 10},
    };
    const auto a = MakeRun(u"abcd", 0, 0, 5, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto b = MakeRun(u"ef", c.bx, c.by, 5, c.bheight);
        const LineVerdict verdict = JudgeSameLine(LineEvidence::OfPlaced(*a, *b));
        EXPECT_EQ(c.rule, verdict.rule);
        EXPECT_EQ(c.score < 0, verdict.same);
        EXPECT_DOUBLE_EQ(c.score, verdict.score);
    }
    // Lines that meet at a subscript and a superscript are measured across by their text.
    const auto subscript = MakeRun(u"3", 20, -2.5, 5, 7);
    const auto superscript = MakeRun(u"-", 25, 3.5, 5, 7);
    const auto text = MakeRun(u"efgh", 30, 0, 5, 10);
    EXPECT_EQ(LineRule::e_other_line,
              JudgeSameLine(LineEvidence::OfPlaced(*subscript, *superscript)).rule);
    EXPECT_EQ(LineRule::e_touching,
              JudgeSameLine(LineEvidence::OfPlaced(*subscript, *superscript).OnBodies(*a, *text))
                  .rule);
    // Neighbours in drawing order count twice.
    auto b = MakeRun(u"ef", 24, 0, 5, 10);
    a->order = 2;
    b->order = 3;
    EXPECT_DOUBLE_EQ((4 - 100000) * 2, JudgeSameLine(LineEvidence::OfPlaced(*a, *b)).score);
}

TEST(LineJudgeTest, RunsOfARowFramedByProseGoOnTheLineAcrossGapsOfAFewHeights) {
    // Runs of height 10 ending at 20; the row pass met them across a gap of a row that the
    // lines of prose above and below run across.
    struct Case {
        const char* name;
        double bx, by;
        bool same;
        LineRule rule;
    } cases[] = {
        {"framed by prose, gaps of a few heights", 35, 0, true, LineRule::e_framed_by_prose},
        {"framed by prose, a gap as wide as cells part", 45, 0, false, LineRule::e_beyond_reach},
        {"framed by prose, on another baseline", 35, 6, false, LineRule::e_other_line},
        {"framed by prose, touching", 20, 0, true, LineRule::e_touching},
    };
    const auto a = MakeRun(u"abcd", 0, 0, 5, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto b = MakeRun(u"ef", c.bx, c.by, 5, 10);
        const LineVerdict verdict = JudgeSameLine(LineEvidence::OfFramed(*a, *b));
        EXPECT_EQ(c.same, verdict.same);
        EXPECT_EQ(c.rule, verdict.rule);
    }
}
