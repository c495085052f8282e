/*
 * Checks how text runs gather into a line, how two lines merge, and how a paragraph takes its line
 * spacing, using synthetic runs whose boxes follow directly from their letters and advance. A run
 * enters a line either unconditionally through AddRun or through IsJoinable, which decides and
 * joins in one step. IsJoinable returns the block that now holds both, or null when it refuses.
 * Ownership follows that answer: runs expected to be accepted are released to the call, and those
 * expected to be refused are only lent with get().
 */
#include "PDF/Text/TLine.h"

#include <gtest/gtest.h>

#include <vector>

#include "PDF/Text/RunFixture.h"
#include "PDF/Text/TPara.h"

using plx::PDF::Block;
using plx::PDF::TLine;
using plx::PDF::TPara;
using plx::PDF::TRun;
using plx::test::MakeRun;

TEST(LineTest, RunsStayInLeftToRightOrder) {
    TLine line;
    line.AddRun(MakeRun(u"cd", 10, 0, 5, 10));
    line.AddRun(MakeRun(u"ab", 0, 0, 5, 10));
    line.AddRun(MakeRun(u"ef", 20, 0, 5, 12));
    ASSERT_EQ(3u, line.runs.size());
    EXPECT_EQ(0, line.runs[0]->box.x1);
    EXPECT_EQ(10, line.runs[1]->box.x1);
    EXPECT_EQ(20, line.runs[2]->box.x1);
    // The runs cover 0..10, 10..20 and 20..30, and the tallest sets the top at 12, while the
    // line's height is the mean of the run heights, about 10.67.
    EXPECT_EQ((plx::PDF::Box{0, 0, 30, 12}), line.box);
    EXPECT_NEAR((10 + 10 + 12) / 3.0, line.height, 1e-12);
}

TEST(LineTest, RunInsideTheLineIsInsertedOnlyBetweenNeighboursThatBothWantIt) {
    // Two runs 5 apart; a run that fills the gap touches both (scores near -1000000).
    auto line = std::make_unique<TLine>();
    line->AddRun(MakeRun(u"ab", 0, 0, 5, 10));
    line->AddRun(MakeRun(u"ef", 15, 0, 5, 10));
    // Spans 11..14 in the gap 10..15, so only its baseline at 6 can be the reason for refusal.
    auto above = MakeRun(u"x", 11, 6, 3, 10); // inside the extent, on another baseline
    EXPECT_EQ(nullptr, line->IsJoinable(above.get()));
    auto inside = MakeRun(u"c", 10, 0, 5, 10);
    EXPECT_EQ(line.get(), line->IsJoinable(inside.release()));
    ASSERT_EQ(3u, line->runs.size());
    EXPECT_EQ(10, line->runs[1]->box.x1);
    // A run that only comes near both (scores near -100000) is not wanted enough.
    auto wide = std::make_unique<TLine>();
    // The runs cover 0..10 and 25..35, so the candidate at 15..20 stays 5 away from each.
    wide->AddRun(MakeRun(u"ab", 0, 0, 5, 10));
    wide->AddRun(MakeRun(u"ef", 25, 0, 5, 10));
    auto loose = MakeRun(u"c", 15, 0, 5, 10);
    EXPECT_EQ(nullptr, wide->IsJoinable(loose.get()));
}

TEST(LineTest, RunsOfALongLineKeepTheirOrderBuiltEitherWay) {
    // Built backwards every run goes to the front; a run that fills a gap far along a line of
    // hundreds of runs still goes between its neighbours.
    constexpr int kRuns = 600;
    for (const bool backwards : {false, true}) {
        SCOPED_TRACE(backwards);
        auto line = std::make_unique<TLine>();
        for (int i = 0; i < kRuns; ++i) {
            const int k = backwards ? kRuns - 1 - i : i;
            line->AddRun(MakeRun(u"ab", 20.0 * k, 0, 5, 10));
        }
        for (const int gap : {3, 450}) {
            // Run k covers 20k..20k+10, so for gap 3 the filler takes 70..80, touching run 3 at 70
            // and run 4 at 80.
            auto filler = MakeRun(u"cd", 20.0 * gap + 10, 0, 5, 10);
            EXPECT_EQ(line.get(), line->IsJoinable(filler.release()));
        }
        ASSERT_EQ(size_t(kRuns + 2), line->runs.size());
        for (size_t i = 1; i < line->runs.size(); ++i)
            EXPECT_LT(line->runs[i - 1]->box.x1, line->runs[i]->box.x1) << i;
    }
}

TEST(LineTest, RunsJoinIntoALineAndLinesMergeAtTheirEnds) {
    auto a = MakeRun(u"ab", 0, 0, 5, 10);
    auto b = MakeRun(u"cd", 11, 0, 5, 10);
    Block* joined = a->IsJoinable(b.get());
    // Must come before the release: on null the runs still belong to a and b, on success the new
    // line owns them and keeping them here would delete them twice.
    ASSERT_NE(nullptr, joined);
    (void)a.release(), (void)b.release();
    std::unique_ptr<Block> line(joined);
    ASSERT_EQ(Block::e_line, line->GetKind());
    auto other = std::make_unique<TLine>();
    other->AddRun(MakeRun(u"ef", 22, 0, 5, 10));
    // The line ends at 21 and the other starts at 22; the first line survives and takes over the
    // other's run.
    EXPECT_EQ(line.get(), line->IsJoinable(other.release()));
    EXPECT_EQ(3u, static_cast<TLine&>(*line).runs.size());
    // Runs far apart stay apart.
    auto far = MakeRun(u"zz", 200, 0, 5, 10);
    EXPECT_EQ(nullptr, line->IsJoinable(far.get()));
}

TEST(LineTest, ScriptsAtItsEndsStandOnTheTextOfTheLine) {
    struct Piece {
        const char16_t* text;
        double y, height;
    };
    struct Case {
        const char* name;
        std::vector<Piece> pieces; // left to right, 5 wide a glyph
        size_t back, front;        // the runs that tell where the line stands at its ends
    } cases[] = {
        {"runs of one size", {{u"ab", 0, 10}, {u"cd", 0, 10}}, 1, 0},
        {"a subscript at the end", {{u"HCO", 0, 10}, {u"3", -2.5, 7}}, 0, 0},
        {"a charge after a count", {{u"HCO", 0, 10}, {u"3", -2.5, 7}, {u"-", 3.5, 7}}, 0, 0},
        {"a superscript at the start", {{u"2", 4, 6}, {u"He", 0, 10}}, 1, 1},
        {"small capitals on the baseline", {{u"You", 0, 10}, {u"OU", 0, 7}}, 1, 0},
        {"three scripts after the text",
         {{u"HCO", 0, 10}, {u"3", -2.5, 7}, {u"2", 3.5, 7}, {u"-", 3.5, 7}}, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLine line;
        std::vector<const TRun*> runs;
        double x = 0;
        for (const Piece& p : c.pieces) {
            auto run = MakeRun(p.text, x, p.y, 5, p.height);
            x = run->box.x2;
            // The address is noted before the move, which hands over ownership but leaves the run
            // where it is, so it can be compared below.
            runs.push_back(run.get());
            line.AddRun(std::move(run));
        }
        // True asks about the end, false about the start. One or two scripts after "HCO" give way
        // to it (index 0), but after three the last script itself is expected (index 3).
        EXPECT_EQ(runs[c.back], &line.GetBodyRun(true));
        EXPECT_EQ(runs[c.front], &line.GetBodyRun(false));
    }
}

TEST(ParagraphTest, ZeroSpacingAfterTheSecondLineIsReplacedByTheNext) {
    TPara para;
    auto line = [](double y) { return plx::PDF::WrapInLine(MakeRun(u"abcd", 0, y, 5, 10)); };
    para.AddLine(line(0));
    para.AddLine(line(0));
    EXPECT_EQ(0, para.spacing);
    para.AddLine(line(-12));
    // The first two lines share baseline 0 and give spacing 0; the step from 0 to -12 then
    // replaces it with 12.
    EXPECT_EQ(12, para.spacing);
    para.AddLine(line(-24));
    EXPECT_EQ(12, para.spacing);
}
