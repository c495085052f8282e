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
    // A lone pair of pieces: no row beside it shows the gap to be a cell gap.
    if (rows < 2) return false;
    // Lines of prose on both sides of half its rows or more: a gutter between columns of text.
    if (2 * s.prose_left >= s.rows && 2 * s.prose_right >= s.rows) return false;
    // The rows of a table stand in step: passing more rows with text on one side only than
    // it has rows, it parts two columns set at pitches of their own that meet now and then.
    if (s.passed >= rows) return false;
    // Running text that goes on alone for more lines than it meets the rows is a column of
    // text beside a short block of something else.
    if (s.alone > rows) return false;
    // Blocks that each open with a title over short lines (the boxes of a graph) read whole.
    return !s.titled;
}

} // namespace

CellVerdict JudgeCellGap(const CellGapEvidence& e) {
    using R = CellRule;
    const CellGapFacts& gap = e.gap;
    const CellStackFacts& stack = e.stack;
    const double height = std::max(gap.left_height, gap.right_height);
    // Text of a row just above or below stands in the gap: the pieces are no neighbours.
    if (gap.filled) return Apart(R::e_filled);
    // Paragraphs whose lines meet across it now and then are columns at pitches of their own.
    if (gap.out_of_step) return Apart(R::e_out_of_step);
    // A paragraph of running text drawn whole reads whole, before or after the pieces beside.
    if (gap.beside_text) return Apart(R::e_beside_text);
    // So wide a gap parts pages or columns set side by side.
    if (gap.width > Rows::kMaxCellGap * height) return Apart(R::e_too_wide);
    // Pieces of sizes that differ as other text's do are no cells of one row, as on a line.
    if (std::fabs(gap.left_height - gap.right_height) > Rows::kHeightSpread * height)
        return Apart(R::e_heights_differ);
    // A cell that wraps at the rows' pitch stops the gap; its row's other cells vouch for it.
    if (gap.wrapped == CellFact::e_yes) return Cells(R::e_wrapped_row);
    // A paragraph that gives fewer than half its lines to rows is text set beside them.
    if (gap.kept_whole == CellFact::e_yes) return Apart(R::e_kept_whole);
    // A gap that runs down beside the rows of a listing or table parts their cells.
    if (IsStackOfRows(stack)) return Cells(R::e_stack_of_rows);
    // Rows of cells just above and below read a stack too short or too prose-like across.
    if (stack.shut == CellFact::e_yes && stack.passed == 0) return Cells(R::e_shut_stack);
    return Apart(R::e_unproven);
}

} // namespace plx::PDF
