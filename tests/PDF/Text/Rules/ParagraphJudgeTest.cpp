/*
 * Checks when a line goes on the paragraph above it, by asking JudgeNextLine about runs set at
 * chosen places. Evidence comes from two makers: OfDrawnNext, which is handed the group's spacing,
 * and OfPlaced, which gets just the two blocks. The last checks join two runs into a real
 * paragraph, so that the spacing comes from its own lines.
 */
#include "PDF/Text/Rules/ParagraphJudge.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PDF/Text/RunFixture.h"
#include "PDF/Text/TPara.h"

using plx::PDF::Block;
using plx::PDF::JudgeNextLine;
using plx::PDF::NextLineEvidence;
using plx::PDF::NextLineVerdict;
using plx::PDF::ParagraphRule;
using plx::test::MakeRun;

TEST(ParagraphJudgeTest, LinesDrawnNextGoOnTheGroupWhileTheyKeepItsSpacing) {
    // The group's last line "abcdefgh" from (0, 0), glyphs 5 wide and 10 high; a spacing of 0
    // is not known yet.
    struct Case {
        const char* name;
        // The step limits are inclusive: with text 10 high, 5 and 40 below pass while 4.9 and 41
        // give e_step. Once a spacing of 12 is known it narrows them: 14 still passes, but 8 is
        // e_closer and 18 is e_wider, though both lie well inside 5 to 40.
        double x, y, width, height, spacing;
        bool next;
        ParagraphRule rule;
    } cases[] = {
        {"next line", 0, -12, 40, 10, 0, true, ParagraphRule::e_next},
        {"four heights below", 0, -40, 40, 10, 0, true, ParagraphRule::e_next},
        {"half a height below", 0, -5, 40, 10, 0, true, ParagraphRule::e_next},
        {"too far", 0, -41, 40, 10, 0, false, ParagraphRule::e_step},
        {"too close", 0, -4.9, 40, 10, 0, false, ParagraphRule::e_step},
        {"much taller", 0, -12, 40, 17, 0, false, ParagraphRule::e_other_size},
        {"beside", 45, -12, 40, 10, 0, false, ParagraphRule::e_no_overlap},
        {"overlapping a third", 25, -12, 40, 10, 0, false, ParagraphRule::e_narrow_overlap},
        {"overlapping three quarters", 10, -12, 40, 10, 0, true, ParagraphRule::e_next},
        {"above a group that goes down", 0, 12, 40, 10, 12, false,
         ParagraphRule::e_other_direction},
        {"closer than the spacing", 0, -8, 40, 10, 12, false, ParagraphRule::e_closer},
        {"wider than the spacing", 0, -18, 40, 10, 12, false, ParagraphRule::e_wider},
        {"at the spacing", 0, -14, 40, 10, 12, true, ParagraphRule::e_next},
    };
    const auto last = MakeRun(u"abcdefgh", 0, 0, 5, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The width becomes a count of glyphs 5 wide, so 40 gives eight; widths in the table need
        // to be multiples of 5, or the cast would cut the run short.
        const auto run = MakeRun(std::u16string(size_t(c.width / 5), u'b'), c.x, c.y, 5, c.height);
        const NextLineVerdict verdict =
            JudgeNextLine(NextLineEvidence::OfDrawnNext(*last, *run, 10, c.spacing));
        EXPECT_EQ(c.next, verdict.next);
        EXPECT_EQ(c.rule, verdict.rule);
    }
}

TEST(ParagraphJudgeTest, LinesMetByTheirPlacesMustOverlapAndKeepTheSpacing) {
    struct Case {
        const char* name;
        double x, y, width;
        bool next;
        ParagraphRule rule;
    } cases[] = {
        {"next line", 0, -12, 40, true, ParagraphRule::e_next},
        {"half overlap", 30, -12, 40, false, ParagraphRule::e_narrow_overlap},
        {"too far", 0, -45, 40, false, ParagraphRule::e_step},
        {"too close", 0, -4, 40, false, ParagraphRule::e_step},
        {"four heights exactly", 0, -40, 40, true, ParagraphRule::e_next},
    };
    // Not const, unlike the run in the test above, because its ownership is given up once the
    // paragraph is made.
    auto top = MakeRun(u"aaaaaaaa", 0, 0, 5, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto next = MakeRun(std::u16string(size_t(c.width / 5), u'b'), c.x, c.y, 5, 10);
        const NextLineVerdict verdict = JudgeNextLine(NextLineEvidence::OfPlaced(*top, *next));
        EXPECT_EQ(c.next, verdict.next);
        EXPECT_EQ(c.rule, verdict.rule);
    }
    // A paragraph of spacing 12 takes lines 12 below, not 16 below, nor one beside it.
    Block* para = top->Join(MakeRun(u"bbbbbbbb", 0, -12, 5, 10).release());
    ASSERT_NE(nullptr, para);
    // The paragraph gets its owner here and top lets go of its run right after; if both kept hold,
    // the run would be destroyed twice.
    std::unique_ptr<Block> owner(para);
    (void)top.release();
    // The temporary run lives to the end of the return expression, so the evidence may refer to it
    // while it is judged; keeping the evidence for later would not be sound.
    const auto judge = [&](double x, double y) {
        return JudgeNextLine(NextLineEvidence::OfPlaced(*para, *MakeRun(u"cccccccc", x, y, 5, 10)));
    };
    EXPECT_EQ(ParagraphRule::e_next, judge(0, -24).rule);
    // A step of 16 from the last baseline at -12 would suit a lone line, being under four heights;
    // it is the paragraph's spacing that turns it away.
    EXPECT_EQ(ParagraphRule::e_wider, judge(0, -28).rule);
    // Starts 10 past the right edge at 40, with its baseline between the paragraph's two.
    EXPECT_EQ(ParagraphRule::e_beside, judge(50, -6).rule);
}
