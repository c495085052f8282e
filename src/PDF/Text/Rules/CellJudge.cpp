#include "PDF/Text/Rules/CellJudge.h"

#include <algorithm>
#include <cmath>

#include "PDF/Text/Rules/Thresholds.h"

namespace plx::PDF {

namespace {

CellVerdict Cells(CellRule rule) {
    return {true, rule};
}
CellVerdict Apart(CellRule rule) {
    return {false, rule};
}

// A stack that shows itself a column of cells by its own rows.
bool IsStackOfRows(const CellStackFacts& s) {
    // Rows that carry the stack on count as its rows.
    const uint32_t rows = s.rows + s.carried;
    // A lone pair of pieces: no row beside it shows the gap to be a cell gap ("a lone pair
    // on one baseline").
    if (rows < Rows::kMinStackRows) return false;
    // Lines of prose on both sides of half its rows or more: a gutter between columns of text
    // ("prose in two columns, lines side by side"), unless the lines on its left are set by
    // the structure of code, indented, ending anywhere and setting operators apart: code and
    // its trailing comments may each pass for prose ("code indented by its structure, comments
    // passing for prose").
    if (s.prose_left >= Rows::kGutterProseShare * s.rows &&
        s.prose_right >= Rows::kGutterProseShare * s.rows && !s.indented)
        return false;
    // The rows of a table stand in step: passing more rows with text on one side only than
    // it has rows, it parts two columns set at pitches of their own that meet now and then
    // ("two lists at pitches of their own, drawn line by line down the page").
    if (s.passed >= rows) return false;
    // Running text that goes on alone for more lines than it meets the rows is a column of
    // text beside a short block of something else ("a column of text whose first lines meet
    // the headings of a column of boxes").
    if (s.alone > rows) return false;
    // Blocks that each open with a title over short lines (the boxes of a graph) read whole
    // ("boxes of a graph side by side, each a title over short lines drawn with it").
    return !s.titled;
}

} // namespace

// The rules in order, each with its reason and the case of LayoutBuilderTest's row table that
// shows it; docs/TEXT-RULES.md lists them.
CellVerdict JudgeCellGap(const CellGapEvidence& e) {
    using R = CellRule;
    const CellGapFacts& gap = e.gap;
    const CellStackFacts& stack = e.stack;
    const double height = std::max(gap.left_height, gap.right_height);
    // Text of a row just above or below stands in the gap: the pieces are no neighbours ("a row
    // carried on by the line above it, taller text of the row below in its gap").
    if (gap.filled) return Apart(R::e_filled);
    // Paragraphs whose lines meet across it now and then are columns at pitches of their own
    // ("a column of prose beside a listing at twice its pitch, each drawn whole").
    if (gap.out_of_step) return Apart(R::e_out_of_step);
    // A paragraph of running text drawn whole reads whole, before or after the pieces beside
    // ("a paragraph of running text beside code and its comments, meeting it on some lines").
    if (gap.beside_text) return Apart(R::e_beside_text);
    // So wide a gap parts pages or columns set side by side ("pages set side by side, far
    // apart").
    if (gap.width > Rows::kMaxCellGap * height) return Apart(R::e_too_wide);
    // Pieces of sizes that differ as other text's do are no cells of one row, as on a line ("a
    // listing whose last row ends in a figure of far larger type").
    if (std::fabs(gap.left_height - gap.right_height) > Rows::kHeightSpread * height)
        return Apart(R::e_heights_differ);
    // Smaller text whose lines go on one to the next down every row is a column of small print
    // beside other text, its leading set to meet the other column's baselines: a cell's
    // text goes on in its own cell, not into the next row's ("small print beside a list of
    // short entries, its sentences going on from row to row").
    if (stack.rows >= Rows::kMinSmallPrintRows && stack.small_print == stack.rows &&
        stack.going_on > Rows::kSmallPrintGoingOnShare * (stack.rows - 1))
        return Apart(R::e_small_print);
    // Entries that continue one another down each column and from one column to the next are
    // a list set in columns, read down each column however well they line up across ("a list
    // in sorted columns, drawn row by row").
    if (stack.continues) return Apart(R::e_list);
    // A cell that wraps at the rows' pitch stops the gap; its row's other cells vouch for it
    // ("a cell whose text wraps at the rows' pitch, reaching into the gap of the first row").
    if (gap.wrapped == CellFact::e_yes) return Cells(R::e_wrapped_row);
    // A paragraph that gives fewer than half its lines to rows is text set beside them ("a
    // column of text whose first lines meet a heading and a line beside it").
    if (gap.kept_whole == CellFact::e_yes) return Apart(R::e_kept_whole);
    // A gap that runs down beside the rows of a listing or table parts their cells ("keys and
    // values, values drawn first").
    if (IsStackOfRows(stack)) return Cells(R::e_stack_of_rows);
    // Rows of cells just above and below read a stack too short or too prose-like across ("a
    // row whose first cells are drawn apart where the rows around are joined").
    if (stack.shut == CellFact::e_yes && stack.passed == 0) return Cells(R::e_shut_stack);
    // Otherwise no row shows the gap to part cells ("a lone pair on one baseline").
    return Apart(R::e_unproven);
}

} // namespace plx::PDF
