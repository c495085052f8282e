#include "PDF/Text/RowJoin.h"

#include <algorithm>
#include <cmath>

#include "PDF/Text/Rules/Thresholds.h"
#include "PDF/Text/Rules/WordGap.h"
#include "PDF/Text/TPara.h"

namespace plx::PDF {

// Rows whose cells wrap onto lines of their own set closer than the rows (a term of two
// lines beside its description, a description beside its price): read line by line across,
// the cells would interleave ("Rapid diagnostic Immunoassays that detect" / "test parasite
// in a drop") or a wrapped cell would be cut by the cells after it ("A steel bolt of ten
// 0.50" / "millimetres"), so such a row reads across up to a cell that wraps, then that
// cell's further lines, then on across. A wrapped last cell reads so already. Cells that
// wrap onto as many lines each look like a group of rows set closer than the next (a
// table's rows in fives, a contents page): they are taken for wrapped cells only in a table
// that shows cells wrapping onto different numbers of lines elsewhere, or where their
// further lines go on with the words of their cells.
void RowJoin::FindBands(const std::vector<std::unique_ptr<Block>>& blocks) {
    for (Stack& stack : m_stacks) stack.wrapping = false;
    for (const bool even : {false, true}) {
        m_bands.clear();
        m_band_order.clear();
        for (uint32_t r = 0; r + 1 < m_rows.size();)
            r = OpensBand(r, even, blocks) ? m_bands.back().end : r + 1;
        if (std::none_of(m_stacks.begin(), m_stacks.end(),
                         [](const Stack& stack) { return stack.wrapping; }))
            return;
    }
}

// True, with the band added, when row `r` is a row of cells whose further lines follow at a
// pitch of their own, clearly narrower than the step to the table's next row or from its
// row before, and hold nothing but lines of its cells: each under its cell and short of the
// next, one a row. Two cells or more of words must wrap, one of them as running text does,
// its lines but the last filling the cell: lines of code beside comments of a few words, in
// groups set a blank line apart, are rows. Or one cell of words wraps, not the last, its
// lines filling it and standing where its first line does, and the table goes on below: a
// description indented under a row or a note under a table's last row is no wrapped cell.
// Or two cells or more of words wrap and their further lines go on with their words
// (FurtherLinesGoOn): a glossary row whose term and description both wrap, a header whose
// cells wrap. Cells that wrap onto as many lines each count when `even` and the table has
// shown cells wrapping (`m_wrapping`), or when their further lines go on.
bool RowJoin::OpensBand(uint32_t r, bool even, const std::vector<std::unique_ptr<Block>>& blocks) {
    const Row& top = m_rows[r];
    if (!PartsEveryCell(top)) return false;
    const double wrap = Step(r + 1);
    const uint32_t end = WrapEnd(r, wrap);
    const bool next = GoesOnBelow(r, end, wrap);
    if (!next && !FollowsRows(r, wrap)) return false;
    MeasureCellEdges(top);
    if (!GatherFurtherLines(r, end)) return false;
    Stack& stack = StackOf(top.first_gap);
    const bool uneven = std::any_of(m_cell_lines.begin(), m_cell_lines.end(),
                                    [&](uint32_t n) { return n != m_cell_lines.front(); });
    const bool go_on = FurtherLinesGoOn(blocks);
    if (!uneven && !(even && stack.wrapping) && !go_on) return false;
    // The further lines cell by cell, each cell's top down.
    std::stable_sort(m_further.begin(), m_further.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const uint32_t cells = top.end - top.first;
    const auto first_piece = static_cast<uint32_t>(m_band_order.size());
    uint32_t wrapped = 0;
    bool running = false, wraps_whole = false;
    for (uint32_t c = 0, j = 0; c < cells; ++c) {
        const auto from = static_cast<uint32_t>(m_band_order.size());
        m_band_order.push_back({m_order[top.first + c], true});
        for (; j < m_further.size() && m_further[j].first == c; ++j)
            m_band_order.push_back({m_further[j].second, false});
        // A cell of numbers or rules on lines of their own holds entries, one a line.
        if (m_cell_lines[c] < 2 || !ShowsLetters(m_pieces[m_band_order[from].piece], blocks))
            continue;
        ++wrapped;
        const WrappedCell cell = MeasureWrappedCell(from, blocks);
        running |= cell.running;
        wraps_whole = cell.whole;
    }
    const bool one = wrapped == 1 && wraps_whole && next && m_cell_lines.back() == 1 &&
                     std::count(m_cell_lines.begin(), m_cell_lines.end(), 1u) + 1 == cells;
    const bool several = wrapped >= Rows::kMinWrappedCells;
    if (!(several && running) && !one && !(go_on && several)) {
        m_band_order.resize(first_piece);
        return false;
    }
    if (uneven && !even) stack.wrapping = true;
    m_bands.push_back({r, end, first_piece, static_cast<uint32_t>(m_band_order.size()), wrap});
    return true;
}

// True when `row` is two cells or more, one piece each, every gap between them parting
// cells by the judge's answers.
bool RowJoin::PartsEveryCell(const Row& row) const {
    const uint32_t cells = row.end - row.first;
    if (row.end_gap - row.first_gap + 1 != cells || cells < 2) return false;
    for (uint32_t g = row.first_gap; g < row.end_gap; ++g)
        if (!m_verdicts[g].cells) return false;
    return true;
}

// True when the further lines gathered (`m_further`) go on with the words of their cells:
// none starts with a capital or with anything but a letter or digit, and one at least starts
// with a small letter ("combination therapy", "mouth", "upper river"). Cells that wrap so read
// cell by cell however evenly they wrap; lines that start anew (the days of a roster set in
// groups of rows, the comments beside code) are rows of their own.
bool RowJoin::FurtherLinesGoOn(const std::vector<std::unique_ptr<Block>>& blocks) const {
    bool small = false;
    for (const auto& [cell, piece] : m_further) {
        const char16_t u = FirstShownUnit(m_pieces[piece], blocks);
        if (IsSmallLetterUnit(u))
            small = true;
        else if (!(u >= '0' && u <= '9'))
            return false;
    }
    return small;
}

// From the baseline of row `to` - 1 down to that of row `to`.
double RowJoin::Step(uint32_t to) const {
    return m_rows[to - 1].baseline - m_rows[to].baseline;
}

// The end of the rows after row `r`, up to a few, that follow each other at the pitch `wrap`
// of the row's further lines.
uint32_t RowJoin::WrapEnd(uint32_t r, double wrap) const {
    const double slack = Rows::kSameBaseline * m_rows[r].height;
    uint32_t end = r + 1;
    while (end < m_rows.size() && end - r <= Rows::kMaxRowsAhead &&
           std::fabs(Step(end) - wrap) <= slack)
        ++end;
    return end;
}

// True when `pitch` is a step between rows of the table that row `top` is of, clearly wider
// than the pitch `wrap` of its further lines.
bool RowJoin::IsRowStep(const Row& top, double wrap, double pitch) const {
    return wrap < Rows::kWrapStep * pitch && pitch <= RowReach(m_gaps[top.first_gap]);
}

// True when the row after the further lines [r + 1, end) of row `r` stands a row's step
// below them and goes on with the table: a gap of its own runs down from the stack of row
// `r`'s first gap.
bool RowJoin::GoesOnBelow(uint32_t r, uint32_t end, double wrap) {
    const Row& top = m_rows[r];
    if (end == m_rows.size() || !IsRowStep(top, wrap, Step(end))) return false;
    const uint32_t stack = m_stack_of[top.first_gap];
    for (uint32_t g = m_rows[end].first_gap; g < m_rows[end].end_gap; ++g)
        if (m_stack_of[g] == stack) return true;
    return false;
}

// True when row `r` stands a row's step below the row before and its table began above it.
bool RowJoin::FollowsRows(uint32_t r, double wrap) {
    const Row& top = m_rows[r];
    return r > 0 && IsRowStep(top, wrap, Step(r)) && m_gaps[StackOf(top.first_gap).top].row < r;
}

// By cell of row `top`: the least left edge, less an indent, of it and the cells after it.
// A further line belongs to the last cell whose edge it starts right of, found by a search.
void RowJoin::MeasureCellEdges(const Row& top) {
    const uint32_t cells = top.end - top.first;
    m_cell_from.resize(cells);
    double least = INFINITY;
    for (uint32_t c = cells; c-- > 0;) {
        const Piece& cell = m_pieces[m_order[top.first + c]];
        least = std::min(least, cell.GetBox().x1 - Rows::kWrapIndent * cell.GetHeight());
        m_cell_from[c] = least;
    }
}

// The cell of row `top` that `piece` is a further line of, or kWhole when it reaches into
// the next cell or is of another size.
uint32_t RowJoin::CellOf(const Row& top, const Piece& piece) const {
    const auto it = std::upper_bound(m_cell_from.begin(), m_cell_from.end(), piece.GetBox().x1);
    if (it == m_cell_from.begin()) return kWhole;
    const auto c = static_cast<uint32_t>(it - m_cell_from.begin() - 1);
    const Piece& cell = m_pieces[m_order[top.first + c]];
    if (c + 1 < m_cell_from.size() &&
        piece.GetBox().x2 > m_pieces[m_order[top.first + c + 1]].GetBox().x1)
        return kWhole;
    if (std::fabs(piece.GetHeight() - cell.GetHeight()) >
        Rows::kHeightSpread * std::max(piece.GetHeight(), cell.GetHeight()))
        return kWhole;
    return c;
}

// Counts the lines of each cell of row `r` over the rows (r, end) (`m_cell_lines`) and
// gathers them with their cells (`m_further`); false when a piece there is no further line
// of a cell, one a row.
bool RowJoin::GatherFurtherLines(uint32_t r, uint32_t end) {
    const Row& top = m_rows[r];
    m_cell_lines.assign(top.end - top.first, 1);
    m_further.clear();
    for (uint32_t q = r + 1; q < end; ++q)
        for (uint32_t k = m_rows[q].first; k < m_rows[q].end; ++k) {
            const uint32_t c = CellOf(top, m_pieces[m_order[k]]);
            if (c == kWhole || m_cell_lines[c] != q - r) return false;
            ++m_cell_lines[c];
            m_further.emplace_back(c, m_order[k]);
        }
    return true;
}

// How the cell of words whose lines are `m_band_order` [from, end) wraps. Its lines but the
// last fill the cell, and they stand where its first line does, at its height and in its
// font: words that went on where the first line ran out of room, not the heading of the next
// rows.
RowJoin::WrappedCell
RowJoin::MeasureWrappedCell(uint32_t from,
                            const std::vector<std::unique_ptr<Block>>& blocks) const {
    const auto end = static_cast<uint32_t>(m_band_order.size());
    const Piece& first = m_pieces[m_band_order[from].piece];
    double widest = 0;
    for (uint32_t k = from; k < end; ++k) {
        const Box& box = m_pieces[m_band_order[k].piece].GetBox();
        widest = std::max(widest, box.x2 - box.x1);
    }
    bool fills = true, aligned = true;
    const SDF::Obj* font = FirstRun(first, blocks).GetFont();
    for (uint32_t k = from; k < end; ++k) {
        const Piece& p = m_pieces[m_band_order[k].piece];
        if (k + 1 < end) fills &= p.GetBox().x2 - p.GetBox().x1 >= Rows::kFullLine * widest;
        aligned &=
            std::fabs(p.GetBox().x1 - first.GetBox().x1) <= Rows::kWrapIndent * first.GetHeight() &&
            std::fabs(p.GetHeight() - first.GetHeight()) <=
                Rows::kSameBaseline * first.GetHeight() &&
            FirstRun(p, blocks).GetFont() == font;
    }
    return {fills && IsRunningText(first) && IsProse(first, blocks), fills && aligned};
}

// Links the entries down each side of a stack of a list set in columns (JudgeCellGap's rule
// e_list), so that each column reads whole, top down, as one block: its entries line up
// across with the next column's, and read by the flows one at a time, a column's would be
// left for the entries beside them. True when a column was found.
bool RowJoin::FindListColumns() {
    bool found = false;
    m_column_size.clear();
    for (Stack& stack : m_stacks) stack.entry_above = kWhole;
    for (uint32_t g = 0; g < m_gaps.size(); ++g) {
        if (m_verdicts[g].rule != CellRule::e_list) continue;
        uint32_t& above = StackOf(g).entry_above;
        if (above != kWhole) {
            for (const bool left : {true, false}) {
                const uint32_t a = ColumnHead(left ? m_gaps[above].left : m_gaps[above].right);
                const uint32_t b = ColumnHead(left ? m_gaps[g].left : m_gaps[g].right);
                if (a != b) m_pieces[b].column = a;
            }
            found = true;
        }
        above = g;
    }
    if (!found) return false;
    m_column_size.assign(m_pieces.size(), 0);
    for (uint32_t p = 0; p < m_pieces.size(); ++p) ++m_column_size[ColumnHead(p)];
    return true;
}

uint32_t RowJoin::ColumnHead(uint32_t piece) {
    return Root(m_pieces, &Piece::column, piece);
}

void RowJoin::Rebuild(std::vector<std::unique_ptr<Block>>& blocks) {
    std::vector<char> opened(blocks.size(), 0);
    auto take = [&](const Piece& piece) -> std::unique_ptr<TLine> {
        if (piece.line == kWhole) return AsLine(blocks[piece.block].release());
        opened[piece.block] = 1;
        return std::move(static_cast<TPara&>(*blocks[piece.block]).lines[piece.line]);
    };
    std::vector<std::unique_ptr<Block>> rows;
    // By the piece that heads a column of a list: where its block stands in `rows`.
    m_column_at.assign(m_column_size.empty() ? 0 : m_pieces.size(), kWhole);
    size_t band = 0;
    for (uint32_t r = 0; r < m_rows.size(); ++r) {
        if (band < m_bands.size() && r == m_bands[band].first) {
            const Band& b = m_bands[band++];
            auto para = std::make_unique<TPara>();
            // The cells on the band's first row read across up to a cell that wraps, whose
            // further lines follow; the cells after it read across again.
            std::unique_ptr<TLine> across;
            for (uint32_t k = b.first_piece; k < b.end_piece; ++k) {
                std::unique_ptr<TLine> line = take(m_pieces[m_band_order[k].piece]);
                if (!m_band_order[k].opens_cell) {
                    if (across) para->AddLine(std::move(across));
                    para->AddLine(std::move(line));
                } else if (!across) {
                    across = std::move(line);
                } else {
                    for (auto& run : line->runs) across->AddRun(std::move(run));
                }
            }
            if (across) para->AddLine(std::move(across));
            // Its lines go back up from cell to cell: the pitch is that of the wrapped lines.
            para->spacing = b.wrap;
            rows.push_back(std::move(para));
            r = b.end - 1;
            continue;
        }
        const Row& row = m_rows[r];
        for (uint32_t k = row.first; k < row.end;) {
            const uint32_t head = m_pieces[m_order[k]].group;
            uint32_t end = k + 1;
            while (end < row.end && m_pieces[m_order[end]].group == head) ++end;
            if (end - k >= 2) {
                std::unique_ptr<TLine> line = take(m_pieces[m_order[k]]);
                // Each piece lies wholly right of the line's left edge: its runs go to the end.
                for (uint32_t j = k + 1; j < end; ++j) {
                    std::unique_ptr<TLine> cell = take(m_pieces[m_order[j]]);
                    for (auto& run : cell->runs) line->AddRun(std::move(run));
                }
                rows.push_back(std::move(line));
            } else if (!m_column_size.empty() && m_column_size[ColumnHead(m_order[k])] >= 2) {
                // An entry of a column of a list: the column's block takes it, below the
                // entries above it.
                uint32_t& at = m_column_at[ColumnHead(m_order[k])];
                if (at == kWhole) {
                    at = static_cast<uint32_t>(rows.size());
                    rows.push_back(std::make_unique<TPara>());
                }
                static_cast<TPara&>(*rows[at]).AddLine(take(m_pieces[m_order[k]]));
            }
            k = end;
        }
    }
    std::vector<std::unique_ptr<Block>> kept;
    kept.reserve(blocks.size() + rows.size());
    for (size_t at = 0; at < blocks.size(); ++at) {
        if (!blocks[at]) continue;
        if (!opened[at]) {
            kept.push_back(std::move(blocks[at]));
            continue;
        }
        // A paragraph that gave lines to rows: its other lines stand on their own.
        for (auto& line : static_cast<TPara&>(*blocks[at]).lines)
            if (line) kept.push_back(std::move(line));
    }
    for (auto& row : rows) kept.push_back(std::move(row));
    blocks = std::move(kept);
}

} // namespace plx::PDF
