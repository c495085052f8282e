#pragma once

#include <cstdint>

namespace plx::PDF {

// Whether a gap between two neighbouring pieces of one row parts cells of the row (the
// pieces are read across, as one line) or keeps them apart: the one place where the text
// engine answers it. The row join (RowJoin) measures the evidence and asks; some evidence
// counts the judge's own earlier answers (the rows of cells around a stack, the lines of a
// paragraph that stand in rows, the other gaps of a row), so it stays unknown until those
// answers are in, the rules that need it stay silent meanwhile, and the judge is asked again
// once it is measured. JudgeCellGap decides against the thresholds of Rows
// (Rules/Thresholds.h).

// A fact measured from the judge's earlier answers: unknown until they are in.
enum class CellFact : uint8_t { e_unknown, e_no, e_yes };

// The rule that decided, in the order the judge asks them.
enum class CellRule : uint8_t {
    e_filled,         // apart: text of a row just above or below stands in the gap
    e_out_of_step,    // apart: lines of two paragraphs that do not pair up line by line
    e_beside_text,    // apart: a paragraph of running text beside short pieces
    e_too_wide,       // apart: pages or columns set side by side
    e_heights_differ, // apart: pieces of other sizes
    e_small_print,    // apart: a column of small print whose sentences go on from row to row
    e_list,           // apart: entries that continue one another down the columns of a list
    e_wrapped_row,    // cells: the row of a cell that wraps at the rows' own pitch
    e_kept_whole,     // apart: a side is a paragraph that stays whole
    e_stack_of_rows,  // cells: the gap runs down beside rows of a listing or table
    e_shut_stack,     // cells: rows of cells cross the stack just above and below it
    e_unproven,       // apart: nothing shows it a cell gap
};

// What the passes of the row join mark on a gap. A page keeps these for each of up to a
// million gaps; the measures of CellGapFacts are worked out from the gap when it is judged.
struct CellGapMarks {
    bool filled = false;      // text of a neighbouring row stands in it
    bool out_of_step = false; // it parts lines of two paragraphs that do not pair up
    // Its stack parts a paragraph of running text, drawn whole, from pieces beside it.
    bool beside_text = false;
    // Measured from the judge's answers after the stacks' ends are known: a side is a
    // paragraph of a few lines or more of which fewer than half stand in rows.
    CellFact kept_whole = CellFact::e_unknown;
    // Measured from the judge's answers on the rows below and on the row's other gaps: a cell
    // of its row wraps at the rows' own pitch into the gap and stops it, the gap it would run
    // down to past the wrapped lines parts cells, and so does another gap of its row.
    CellFact wrapped = CellFact::e_unknown;
};

// What a gap shows of itself: its marks and its measures. Heights and widths are in points.
struct CellGapFacts : CellGapMarks {
    double width = 0;
    double left_height = 0, right_height = 0; // of the pieces on either side
};

// What a stack shows: the gaps of rows one under the other that run down together.
struct CellStackFacts {
    uint32_t rows = 0;    // its gaps, one a row
    uint32_t carried = 0; // rows that carry it on, a line whose runs leave it free
    uint32_t prose_left = 0, prose_right = 0; // its gaps with a line of prose on that side
    uint32_t passed = 0; // rows with text on one side only passed on the way down it
    uint32_t alone = 0;  // lines of running text on one side that run on beyond it alone
    bool titled = false; // it parts blocks that each open with a title over short lines
    // Its gaps, from the top, whose piece on one side is the next line of one paragraph after
    // the piece above it, set smaller than the piece across (Rows::kSmallPrintShare) ...
    uint32_t small_print = 0;
    // ... and how many of those lines after the first start with a small letter: the sentence
    // of the line above goes on.
    uint32_t going_on = 0;
    // The lines on its left start at Rows::kStructureStarts places or more, most end short of
    // their right edge, and half or more set operators apart: code, indented by its
    // structure, not a column of prose.
    bool indented = false;
    // The entries on each side, top down, follow one another in the order of their letters or
    // count up by one, and those on the right go on from the last on the left.
    bool continues = false;
    // Measured from the judge's first answers: rows of cells cross it just above its top and
    // just below its bottom, or the page ends there (not at both).
    CellFact shut = CellFact::e_unknown;
};

struct CellGapEvidence {
    CellGapFacts gap;
    CellStackFacts stack;
};

struct CellVerdict {
    bool cells;
    CellRule rule;
};

CellVerdict JudgeCellGap(const CellGapEvidence& e);

} // namespace plx::PDF
