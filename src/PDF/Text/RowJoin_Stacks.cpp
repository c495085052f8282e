#include "PDF/Text/RowJoin.h"

#include <algorithm>
#include <cmath>

#include "PDF/Text/ListEntry.h"
#include "PDF/Text/Rules/Thresholds.h"
#include "PDF/Text/Rules/WordGap.h"
#include "PDF/Text/TPara.h"

namespace plx::PDF {

namespace {

// Words counted over the runs of a line, up to Rows::kProseWords: a word fragment counts once
// it shows a letter, a digit or a character beyond ASCII (a font's private codes stand for
// letters too). ASCII marks that blanks set apart (the delimiters of a comment, an operator)
// are no words of prose. Scripts without word spaces run their words on unparted, a
// character or two each: each of their characters counts as a word.
struct WordCount {
    int words = 0;
    bool shown = true; // the fragment at hand counted already

    void Add(const TRun& run) {
        for (uint32_t k = 0; k < static_cast<uint32_t>(run.glyph_count) && !Enough(); ++k) {
            const GlyphRecord& glyph = run.GetGlyph(k);
            if (glyph.flags & GlyphRecord::e_fragment_start) shown = false;
            if (IsUnspacedScriptUnit(glyph.unit)) {
                ++words;
                shown = true;
            } else if (!shown && (glyph.unit >= 0x80 || IsTrackedUnit(glyph.unit))) {
                ++words;
                shown = true;
            }
        }
    }
    bool Enough() const { return words >= Rows::kProseWords; }
};

// Whether a word fragment of `run` is made of ASCII marks alone: an operator or a bracket
// that blanks set apart, as code writes them.
bool RunHoldsMarks(const TRun& run) {
    bool marks = false; // the fragment at hand holds marks only, so far
    for (uint32_t k = 0; k < static_cast<uint32_t>(run.glyph_count); ++k) {
        const GlyphRecord& glyph = run.GetGlyph(k);
        if (glyph.flags & GlyphRecord::e_fragment_start) {
            if (marks) return true;
            marks = true;
        }
        marks &= glyph.unit < 0x80 && glyph.unit > 0x20 && !IsTrackedUnit(glyph.unit);
    }
    return marks;
}

bool HasProseWords(const TLine& line) {
    WordCount count;
    for (const auto& run : line.runs) count.Add(*run);
    return count.Enough();
}

// The lines of prose of `para` when its lines but the last are nearly as wide as its widest
// (those of running text fill a column), else 0.
size_t ProseLinesFilling(const TPara& para) {
    double widest = 0;
    for (const auto& line : para.lines) widest = std::max(widest, line->box.x2 - line->box.x1);
    size_t prose = 0;
    for (size_t k = 0; k < para.lines.size(); ++k) {
        const TLine& line = *para.lines[k];
        const double width = line.box.x2 - line.box.x1;
        if (k + 1 < para.lines.size() && width < Rows::kFullLine * widest) return 0;
        prose += width >= Rows::kProseWidth * line.height && HasProseWords(line);
    }
    return prose;
}

CellFact FactOf(bool yes) {
    return yes ? CellFact::e_yes : CellFact::e_no;
}

} // namespace

// Gathers the stacks, one record each in the order of the gaps that head them, and gives
// every gap its stack. A stack's record holds its first and last gap, its rows, the rows
// passed and carried on the way down it and above its top, and the prose on either side.
void RowJoin::BuildStacks(const std::vector<std::unique_ptr<Block>>& blocks) {
    m_stacks.clear();
    m_stack_of.resize(m_gaps.size());
    for (uint32_t g = 0; g < m_gaps.size(); ++g) {
        if (Head(g) != g) continue;
        m_stack_of[g] = static_cast<uint32_t>(m_stacks.size());
        m_stacks.push_back(Stack{});
    }
    for (uint32_t g = 0; g < m_gaps.size(); ++g) {
        m_stack_of[g] = m_stack_of[Head(g)];
        Stack& stack = StackOf(g);
        CellStackFacts& facts = stack.facts;
        if (facts.rows == 0) stack.top = g;
        stack.bottom = g;
        ++facts.rows;
        facts.carried += m_gaps[g].carried;
        facts.passed += m_gaps[g].skipped;
        facts.prose_left += IsProse(m_pieces[m_gaps[g].left], blocks);
        facts.prose_right += IsProse(m_pieces[m_gaps[g].right], blocks);
        Extend(stack.left, m_gaps[g].left, blocks);
        Extend(stack.right, m_gaps[g].right, blocks);
        FollowSmallPrint(stack.small_left, m_gaps[g].left, m_gaps[g].right, blocks);
        FollowSmallPrint(stack.small_right, m_gaps[g].right, m_gaps[g].left, blocks);
        AddStart(stack, m_pieces[m_gaps[g].left]);
        stack.marked += HoldsMarks(m_pieces[m_gaps[g].left], blocks);
    }
    for (Stack& stack : m_stacks) {
        stack.facts.carried += CarriedAbove(stack.top, blocks);
        stack.facts.continues = Continues(stack, blocks);
        const SmallPrint& print = stack.small_left.lines >= stack.small_right.lines
                                      ? stack.small_left
                                      : stack.small_right;
        stack.facts.small_print = print.lines;
        stack.facts.going_on = print.going_on;
    }
    FindIndentedStacks();
}

// Whether the lines on the left of each stack are set by their structure, as code is: they
// start at Rows::kStructureStarts places or more, most of them end short of their right
// edge, and half of them or more hold operators or brackets set apart by blanks. Lines of
// prose start at the column's edge, the first lines of paragraphs at one indent; a justified
// column ends them at its right edge too, and prose sets few marks apart.
void RowJoin::FindIndentedStacks() {
    for (uint32_t g = 0; g < m_gaps.size(); ++g) {
        Stack& stack = StackOf(g);
        const Piece& left = m_pieces[m_gaps[g].left];
        if (stack.start_count == Rows::kStructureStarts &&
            left.GetBox().x2 >= stack.left_edge - Rows::kSameStart * left.GetHeight())
            ++stack.at_edge;
    }
    for (Stack& stack : m_stacks) {
        if (stack.start_count == Rows::kStructureStarts)
            stack.facts.indented = stack.at_edge < Rows::kStructureEdgeShare * stack.facts.rows &&
                                   stack.marked >= Rows::kStructureMarksShare * stack.facts.rows;
    }
}

// Counts the place where `piece`, on the left of a gap of `stack`, starts, unless a line of
// the stack's left started there already, and takes in its right end.
void RowJoin::AddStart(Stack& stack, const Piece& piece) {
    stack.left_edge =
        stack.facts.rows == 1 ? piece.GetBox().x2 : std::max(stack.left_edge, piece.GetBox().x2);
    if (stack.start_count == Rows::kStructureStarts) return;
    const double x = piece.GetBox().x1;
    const double slack = Rows::kSameStart * piece.GetHeight();
    const auto end = stack.starts.begin() + stack.start_count;
    if (std::none_of(stack.starts.begin(), end,
                     [&](double at) { return std::fabs(at - x) <= slack; }))
        stack.starts[stack.start_count++] = x;
}

// Adds `piece`, across the next gap down a stack from `across`, to the lines of small print
// down that side, while it is the next line of their paragraph and set smaller than `across`.
void RowJoin::FollowSmallPrint(SmallPrint& print, uint32_t piece, uint32_t across,
                               const std::vector<std::unique_ptr<Block>>& blocks) const {
    if (print.ended) return;
    const Piece& line = m_pieces[piece];
    const bool next = print.lines == 0 || (line.block == m_pieces[print.last].block &&
                                           line.line == m_pieces[print.last].line + 1);
    if (line.line == kWhole || !next ||
        line.GetHeight() > Rows::kSmallPrintShare * m_pieces[across].GetHeight()) {
        print.ended = true;
        return;
    }
    if (print.lines > 0) print.going_on += IsSmallLetterUnit(FirstShownUnit(line, blocks));
    print.last = piece;
    ++print.lines;
}

// The entry of a list that `piece` would be.
ListEntry RowJoin::EntryAt(uint32_t piece,
                           const std::vector<std::unique_ptr<Block>>& blocks) const {
    ListEntry entry;
    const Block& b = *blocks[m_pieces[piece].block];
    if (b.GetKind() == Block::e_run) {
        entry.Add(static_cast<const TRun&>(b));
    } else {
        for (const auto& run : LineOf(m_pieces[piece], blocks).runs) entry.Add(*run);
    }
    return entry;
}

// Adds `piece` below the entries of `sequence`, unless it holds no letter or digit (a rule
// of dashes) or the entries already follow one another in no way.
void RowJoin::Extend(Sequence& sequence, uint32_t piece,
                     const std::vector<std::unique_ptr<Block>>& blocks) const {
    if (sequence.entries > 0 && !sequence.sorted && !sequence.counting) return;
    const ListEntry entry = EntryAt(piece, blocks);
    if (!entry.Shows()) return;
    if (sequence.entries == 0) {
        sequence.first = piece;
        sequence.sorted = sequence.counting = true;
    } else {
        const ListEntry above = EntryAt(sequence.last, blocks);
        sequence.sorted &= ListEntry::IsSortedAfter(above, entry);
        sequence.counting &= ListEntry::CountsOn(above, entry);
    }
    sequence.last = piece;
    ++sequence.entries;
}

// Whether the entries down both sides of `stack` continue one another, and the right side's
// go on from the left side's last: a list set in columns.
bool RowJoin::Continues(const Stack& stack,
                        const std::vector<std::unique_ptr<Block>>& blocks) const {
    const Sequence& left = stack.left;
    const Sequence& right = stack.right;
    if (std::min(left.entries, right.entries) < Rows::kMinListEntries) return false;
    const ListEntry last = EntryAt(left.last, blocks);
    const ListEntry first = EntryAt(right.first, blocks);
    return (left.sorted && right.sorted && ListEntry::IsSortedAfter(last, first)) ||
           (left.counting && right.counting && ListEntry::CountsOn(last, first));
}

// How many rows just above `gap`, each within the pitch of a listing of the next, carry it
// on (see CarriesGap).
uint32_t RowJoin::CarriedAbove(uint32_t g, const std::vector<std::unique_ptr<Block>>& blocks) {
    const Gap& gap = m_gaps[g];
    const double reach = RowReach(gap);
    uint32_t carried = 0;
    for (uint32_t r = gap.row; r > 0 && carried < Rows::kMaxRowsAhead; --r) {
        if (m_rows[r - 1].baseline - m_rows[r].baseline > reach) break;
        const uint32_t piece = CarriesGap(gap, r - 1, blocks);
        if (piece == kWhole) break;
        m_carriers.emplace_back(piece, g);
        ++carried;
    }
    return carried;
}

bool RowJoin::HoldsMarks(const Piece& piece, const std::vector<std::unique_ptr<Block>>& blocks) {
    const Block& b = *blocks[piece.block];
    if (b.GetKind() == Block::e_run) return RunHoldsMarks(static_cast<const TRun&>(b));
    const auto& runs = LineOf(piece, blocks).runs;
    return std::any_of(runs.begin(), runs.end(),
                       [](const auto& run) { return RunHoldsMarks(*run); });
}

bool RowJoin::IsProse(const Piece& piece, const std::vector<std::unique_ptr<Block>>& blocks) const {
    if (piece.GetBox().x2 - piece.GetBox().x1 < Rows::kProseWidth * piece.GetHeight()) return false;
    const Block& b = *blocks[piece.block];
    if (b.GetKind() == Block::e_run) {
        WordCount count;
        count.Add(static_cast<const TRun&>(b));
        return count.Enough();
    }
    return HasProseWords(LineOf(piece, blocks));
}

// A gap as wide as a line of prose.
bool RowJoin::IsWide(const Gap& gap) const {
    return Hi(gap) - Lo(gap) > Rows::kProseWidth * std::max(m_pieces[gap.left].GetHeight(),
                                                            m_pieces[gap.right].GetHeight());
}

// Stacks with lines of running text on one side, across a wide space from short pieces
// without prose on the other: how far the text runs on beyond them alone. A column of text
// that runs on for more lines than it meets the other side is no column of cells; it meets
// a short block of something else on a few baselines by chance (a heading and the line
// below it beside the headings of a form's boxes).
void RowJoin::CountRunsOn() {
    for (Stack& stack : m_stacks) {
        CellStackFacts& head = stack.facts;
        if (head.rows < Rows::kMinStackRows) continue;
        const bool left = head.prose_left == head.rows && head.prose_right == 0;
        if (!left && !(head.prose_right == head.rows && head.prose_left == 0)) continue;
        const Gap& top = m_gaps[stack.top];
        const Gap& bottom = m_gaps[stack.bottom];
        if (!IsWide(top) || !IsWide(bottom) ||
            !IsRunningText(m_pieces[left ? top.left : top.right]) ||
            !IsRunningText(m_pieces[left ? bottom.left : bottom.right]))
            continue;
        head.alone = RunsOnAlone(top, false, left) + RunsOnAlone(bottom, true, left);
    }
}

// How many rows beyond `gap`, going `down` or up at the pitch of a listing, hold text below
// or above its `left` (or right) piece only: text that may stand in the gap but does not
// cross it.
uint32_t RowJoin::RunsOnAlone(const Gap& gap, bool down, bool left) const {
    const double reach = RowReach(gap);
    const Box& side = m_pieces[left ? gap.left : gap.right].GetBox();
    uint32_t alone = 0;
    double baseline = m_rows[gap.row].baseline;
    for (uint32_t r = gap.row; alone < Rows::kMaxRowsAhead;) {
        if (down ? r + 1 >= m_rows.size() : r == 0) break;
        r = down ? r + 1 : r - 1;
        const Row& row = m_rows[r];
        if (std::fabs(baseline - row.baseline) > reach) break;
        if (left ? row.right > Hi(gap) : row.left < Lo(gap)) break;
        if (row.right <= side.x1 || row.left >= side.x2) break;
        ++alone;
        baseline = row.baseline;
    }
    return alone;
}

// A paragraph of running text drawn whole beside short pieces (code and its trailing
// comments, a listing) meets them on some of its baselines only: its lines fill a column and
// it has more of them than rows meet it. It reads whole, as a column, before or after them.
// The long cells of a table's first column each meet a row, and differ in length.
void RowJoin::FindTextBeside(const std::vector<std::unique_ptr<Block>>& blocks) {
    // By stack head, on its left and on its right: the paragraph whose lines stand there
    // across from pieces that are no running text, and the block those pieces all belong to;
    // kWhole while none is met, kMixed when there is no such paragraph or no one such block.
    constexpr uint32_t kMixed = kWhole - 1;
    auto same = [](uint32_t& seen, uint32_t block) {
        seen = seen == kWhole || seen == block ? block : kMixed;
    };
    for (Stack& stack : m_stacks) stack.sides.fill({kWhole, kWhole});
    for (uint32_t g = 0; g < m_gaps.size(); ++g) {
        Stack& stack = StackOf(g);
        for (const bool left : {true, false}) {
            const Piece& piece = m_pieces[left ? m_gaps[g].left : m_gaps[g].right];
            const Piece& other = m_pieces[left ? m_gaps[g].right : m_gaps[g].left];
            Column& column = stack.sides[!left];
            same(column.text, piece.line != kWhole && !IsRunningText(other) ? piece.block : kMixed);
            same(column.beside, other.line != kWhole ? other.block : kMixed);
        }
    }
    // A paragraph of running text, not a cell whose text wraps beside a cell of a table that
    // wraps too (a term and its description): the pieces beside it are not all lines of
    // one block.
    for (Stack& stack : m_stacks) {
        const CellStackFacts& head = stack.facts;
        for (const bool left : {true, false}) {
            Column& column = stack.sides[!left];
            if (column.text >= kMixed) continue;
            if (head.rows < Rows::kMinStackRows ||
                (left ? head.prose_left : head.prose_right) < head.rows ||
                column.beside != kMixed ||
                ProseLinesFilling(static_cast<const TPara&>(*blocks[column.text])) <= head.rows)
                column.text = kMixed;
        }
    }
    for (uint32_t g = 0; g < m_gaps.size(); ++g) {
        const Stack& stack = StackOf(g);
        m_marks[g].beside_text = stack.sides[0].text < kMixed || stack.sides[1].text < kMixed;
    }
}

// Blocks set side by side, each a title line drawn with the short lines under it (the
// boxes of a graph): the titles nearly meet across the stack's narrowest gap while the
// lines under them stand far apart. Read line by line across, each block would be cut up.
void RowJoin::FindTitledBlocks(const std::vector<std::unique_ptr<Block>>& blocks) {
    for (Stack& stack : m_stacks) stack.title = kWhole;
    for (uint32_t g = 0; g < m_gaps.size(); ++g) {
        Stack& stack = StackOf(g);
        const uint32_t t = stack.title;
        if (t == kWhole || Hi(m_gaps[g]) - Lo(m_gaps[g]) < Hi(m_gaps[t]) - Lo(m_gaps[t]))
            stack.title = g;
    }
    for (uint32_t s = 0; s < m_stacks.size(); ++s) {
        Stack& head = m_stacks[s];
        if (head.facts.rows < Rows::kMinTitledRows || head.facts.prose_left != 1 ||
            head.facts.prose_right != 1)
            continue;
        const Gap& title = m_gaps[head.title];
        const Piece& left = m_pieces[title.left];
        const Piece& right = m_pieces[title.right];
        if (left.line != 0 || right.line != 0 || !IsProse(left, blocks) || !IsProse(right, blocks))
            continue;
        bool apart = true;
        for (uint32_t k = head.top; k <= head.bottom && apart; ++k)
            if (k != head.title && m_stack_of[k] == s)
                apart = Rows::kTitledGapWidths * (Hi(title) - Lo(title)) <
                        Hi(m_gaps[k]) - Lo(m_gaps[k]);
        head.facts.titled = apart;
    }
}

// Marks the pieces on either side of a gap that parts cells, by the judge's answers.
void RowJoin::MarkPiecesInRows() {
    m_in_row.assign(m_pieces.size(), 0);
    for (uint32_t g = 0; g < m_gaps.size(); ++g)
        if (m_verdicts[g].cells) m_in_row[m_gaps[g].left] = m_in_row[m_gaps[g].right] = 1;
}

// Whether rows of cells read whole across a stack just above its top and just below its
// bottom, by the judge's first answers: the cells of a few rows that the producer drew apart
// where the rows around them came out joined, or the padded cells of a spreadsheet, whose
// blanks make them look like prose. A gutter between columns of text runs down until the
// text ends and is not shut by rows of cells at both ends. The head or foot of the page
// shuts a stack as such a row does: the last rows of a table at the foot of a page, whose
// other end rows of cells shut, are rows too. Only the stacks of gaps that the judge found
// nothing for yet are looked at.
void RowJoin::FindShutStacks() {
    MarkPiecesInRows();
    for (uint32_t g = 0; g < m_gaps.size(); ++g) {
        if (m_verdicts[g].rule != CellRule::e_unproven) continue;
        Stack& stack = StackOf(g);
        if (stack.facts.shut != CellFact::e_unknown) continue;
        const Gap& top = m_gaps[stack.top];
        const Gap& bottom = m_gaps[stack.bottom];
        const bool at_top = top.row == 0, at_foot = bottom.row + 1 == m_rows.size();
        stack.facts.shut =
            FactOf(!(at_top && at_foot) && (at_top || RowCrosses(top, top.row - 1)) &&
                   (at_foot || RowCrosses(bottom, bottom.row + 1)));
    }
}

// True when row `at`, just above or below the row of `gap`, holds a piece that stands in a
// row of cells and reaches over the gap into both of its pieces.
bool RowJoin::RowCrosses(const Gap& gap, uint32_t at) const {
    const Piece& left = m_pieces[gap.left];
    const Piece& right = m_pieces[gap.right];
    const Row& row = m_rows[at];
    if (std::fabs(m_rows[gap.row].baseline - row.baseline) > RowReach(gap)) return false;
    for (uint32_t k = row.first; k < row.end; ++k) {
        const Piece& p = m_pieces[m_order[k]];
        if (p.GetBox().x1 >= left.GetBox().x2) break;
        if (m_in_row[m_order[k]] && p.GetBox().x2 > right.GetBox().x1) return true;
    }
    return false;
}

// Whether a side of each gap is a paragraph of a few lines or more of which fewer than half
// stand in rows by the judge's answers: text set beside the rows (a column whose first line
// meets a heading or a line of the next column), not a column of cells.
void RowJoin::FindWholeParagraphs(const std::vector<std::unique_ptr<Block>>& blocks) {
    m_in_rows.assign(blocks.size(), 0);
    MarkPiecesInRows();
    // A line that carries a gap of cells on is a row already.
    for (const auto& [piece, gap] : m_carriers)
        if (m_verdicts[gap].cells) m_in_row[piece] = 1;
    for (uint32_t p = 0; p < m_pieces.size(); ++p)
        if (m_in_row[p] && m_pieces[p].line != kWhole) ++m_in_rows[m_pieces[p].block];
    auto loose = [&](const Piece& piece) {
        if (piece.line == kWhole) return false;
        const size_t lines = static_cast<const TPara&>(*blocks[piece.block]).lines.size();
        return lines >= Rows::kWholeParagraphLines &&
               m_in_rows[piece.block] < Rows::kWholeParagraphRowShare * lines;
    };
    for (uint32_t g = 0; g < m_gaps.size(); ++g) {
        const Piece& right = m_pieces[m_gaps[g].right];
        m_marks[g].kept_whole = FactOf(loose(m_pieces[m_gaps[g].left]) ||
                                       (loose(right) && !EndsRowWrapping(m_gaps[g], blocks)));
    }
}

// True when the piece right of `gap` ends its row and is the first line of a paragraph, the
// only one of it in rows, whose other lines all stand under it: the row's last cell wraps (a
// definition beside its number in a margin) and reads after the row as its own text. The
// piece left of the gap is a label, no line of prose: that would be a column of prose.
bool RowJoin::EndsRowWrapping(const Gap& gap,
                              const std::vector<std::unique_ptr<Block>>& blocks) const {
    const Piece& cell = m_pieces[gap.right];
    if (cell.line != 0 || m_in_rows[cell.block] != 1 || cell.GetBox().x2 < m_rows[gap.row].right ||
        IsProse(m_pieces[gap.left], blocks))
        return false;
    const double from = cell.GetBox().x1 - Rows::kWrapIndent * cell.GetHeight();
    const auto& lines = static_cast<const TPara&>(*blocks[cell.block]).lines;
    return std::all_of(lines.begin(), lines.end(),
                       [&](const auto& line) { return line->box.x1 >= from; });
}

// Whether the row of each gap is a row of cells whose cell wraps onto a line at the rows' own
// pitch: the wrapped line reaches into the gap beside the cell and stops it, so that gap
// alone would part the row (its last cells on a line of their own). The row still reads
// whole when another gap of it parts cells and the gap it would run down to past the
// wrapped lines does too. Gaps are looked at from the bottom up, each judged at once, so
// that rows that wrap one after another join.
void RowJoin::FindWrappedRows() {
    for (uint32_t g = static_cast<uint32_t>(m_gaps.size()); g-- > 0;) {
        const Gap& gap = m_gaps[g];
        bool joins = false;
        if (gap.wraps_on != kWhole && m_verdicts[gap.wraps_on].cells) {
            const Row& row = m_rows[gap.row];
            for (uint32_t k = row.first_gap; k < row.end_gap && !joins; ++k)
                joins = k != g && m_verdicts[k].cells;
        }
        m_marks[g].wrapped = FactOf(joins);
        m_verdicts[g] = Ask(g);
    }
}

CellVerdict RowJoin::Ask(uint32_t g) {
    // The measures are the gap's own and its pieces' (FormRows).
    const Gap& gap = m_gaps[g];
    CellGapFacts facts{m_marks[g]};
    facts.width = Hi(gap) - Lo(gap);
    facts.left_height = m_pieces[gap.left].GetHeight();
    facts.right_height = m_pieces[gap.right].GetHeight();
    return JudgeCellGap({facts, StackOf(g).facts});
}

void RowJoin::AskAll() {
    m_verdicts.resize(m_gaps.size());
    for (uint32_t g = 0; g < m_gaps.size(); ++g) m_verdicts[g] = Ask(g);
}

} // namespace plx::PDF
