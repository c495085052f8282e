/*
 * Judges gaps between pieces of text described by hand, without laying out a page. A case pairs
 * the facts of one gap with the counts of the stack of rows it belongs to; both go to JudgeCellGap
 * as one argument, and the verdict must match in its answer and in the rule named for it. Several
 * cases set facts for two rules at once, so the table pins the order in which the rules are asked:
 * a change of order shows up as another rule even where the answer stays the same.
 */
#include "PDF/Text/Rules/CellJudge.h"

#include <gtest/gtest.h>

using plx::PDF::CellFact;
using plx::PDF::CellGapFacts;
using plx::PDF::CellGapMarks;
using plx::PDF::CellRule;
using plx::PDF::CellStackFacts;

namespace {

// The facts of a gap `width` wide between pieces of those heights, marked by `marks`.
CellGapFacts GapOf(double width, double left_height, double right_height,
                   CellGapMarks marks = {}) {
    // The marks go in first as a whole; the three measures are then set by name on top of them.
    CellGapFacts facts{marks};
    facts.width = width;
    facts.left_height = left_height;
    facts.right_height = right_height;
    return facts;
}

// A gap 20 points wide between pieces 10 high: nothing of its width or heights keeps it from
// parting cells.
CellGapFacts NarrowCellGap(CellGapMarks marks = {}) {
    return GapOf(20, 10, 10, marks);
}

} // namespace

// The layout tests show each rule deciding on a page; these show what a page cannot set up
// alone: which rule wins where two speak, and that evidence still unknown keeps its rule
// silent rather than deciding.
TEST(CellJudgeTest, TheFirstRuleThatSpeaksDecides) {
    // A CellFact that a case leaves out stands for evidence not known yet. For a single row with
    // no passed row, shut left out or kNo gives e_unproven, and kYes gives cells by e_shut_stack.
    constexpr CellFact kYes = CellFact::e_yes, kNo = CellFact::e_no;
    struct Case {
        const char* name;
        // Unequal heights speak in two ways: 30 beside 10 is e_heights_differ, while 7 beside 10
        // leaves it to the small print counts, where going_on = 2 of 4 rows keeps the gap from
        // parting cells and 1 of 3 does not.
        CellGapFacts gap;
        // Rows and carried rows add up for the stack rule: 1 + 1 parts cells just as 2 rows do.
        // Prose is held against rows alone: with rows = 2 and carried = 4, a count of 1 on either
        // side already leaves the gap unproven.
        CellStackFacts stack;
        bool cells;
        CellRule rule;
    } cases[] = {
        {"a gap's own facts outweigh a wrapped row",
         NarrowCellGap({.filled = true, .wrapped = kYes}),
         {.rows = 3},
         false,
         CellRule::e_filled},
        {"entries that continue one another down the columns outweigh a stack of rows",
         NarrowCellGap(),
         {.rows = 12, .continues = true},
         false,
         CellRule::e_list},
        {"pieces of other sizes outweigh a list",
         GapOf(20, 30, 10),
         {.rows = 12, .continues = true},
         false,
         CellRule::e_heights_differ},
        {"small print going on down every row outweighs a stack of rows",
         GapOf(20, 7, 10),
         {.rows = 4, .small_print = 4, .going_on = 2},
         false,
         CellRule::e_small_print},
        {"small print whose lines start anew more often than they go on is cells",
         GapOf(20, 7, 10),
         {.rows = 3, .small_print = 3, .going_on = 1},
         true,
         CellRule::e_stack_of_rows},
        {"small print that ends before the stack's foot is cells",
         GapOf(20, 7, 10),
         {.rows = 4, .small_print = 3, .going_on = 2},
         true,
         CellRule::e_stack_of_rows},
        {"a wrapped row joins though a side is a paragraph kept whole",
         NarrowCellGap({.kept_whole = kYes, .wrapped = kYes}),
         {.rows = 1},
         true,
         CellRule::e_wrapped_row},
        {"a paragraph kept whole outweighs a stack of rows",
         NarrowCellGap({.kept_whole = kYes}),
         {.rows = 3},
         false,
         CellRule::e_kept_whole},
        {"a stack of rows parts cells before its ends are known",
         NarrowCellGap(),
         {.rows = 2},
         true,
         CellRule::e_stack_of_rows},
        {"a lone pair whose ends are not known yet waits",
         NarrowCellGap(),
         {.rows = 1},
         false,
         CellRule::e_unproven},
        {"a lone pair shut by rows of cells parts cells",
         NarrowCellGap(),
         {.rows = 1, .shut = kYes},
         true,
         CellRule::e_shut_stack},
        {"a lone pair open at an end stays apart",
         NarrowCellGap(),
         {.rows = 1, .shut = kNo},
         false,
         CellRule::e_unproven},
        {"a shut stack that passes a row with text on one side stays apart",
         NarrowCellGap(),
         {.rows = 1, .passed = 1, .shut = kYes},
         false,
         CellRule::e_unproven},
        {"rows that carry a stack on count as its rows",
         NarrowCellGap(),
         {.rows = 1, .carried = 1},
         true,
         CellRule::e_stack_of_rows},
        {"prose is weighed against the stack's own gaps, not the rows that carry it",
         NarrowCellGap(),
         {.rows = 2, .carried = 4, .prose_left = 1, .prose_right = 1},
         false,
         CellRule::e_unproven},
        {"a gap as wide as a cell gap may be still parts cells",
         GapOf(350, 10, 10),
         {.rows = 2},
         true,
         CellRule::e_stack_of_rows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const plx::PDF::CellVerdict verdict = plx::PDF::JudgeCellGap({c.gap, c.stack});
        EXPECT_EQ(c.cells, verdict.cells);
        // Compared as integers, so that a failure prints the two rules as numbers.
        EXPECT_EQ(static_cast<int>(c.rule), static_cast<int>(verdict.rule));
    }
}
