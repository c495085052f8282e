#include "PDF/Text/RowJoin.h"

#include <algorithm>
#include <cmath>

#include "PDF/Text/BoxGeometry.h"
#include "PDF/Text/Rules/Thresholds.h"
#include "PDF/Text/TPara.h"
#include "PDF/Text/Rules/WordGap.h"

namespace plx::PDF {

namespace {

constexpr uint32_t kWhole = UINT32_MAX;
// The word fragments of `run`, counted up to `enough`, added to `words`.
int CountWords(const TRun& run, int words, int enough) {
    for (uint32_t k = 0; k < static_cast<uint32_t>(run.glyph_count) && words < enough; ++k)
        if (run.GetGlyph(k).flags & GlyphRecord::e_fragment_start) ++words;
    return words;
}

// Spaces of every width: a piece of them alone (the empty stretch of a recognised page, the
// blanks a typewriter font draws) shows nothing a reader sees, so it is no cell and parts no
// row.
bool IsBlankUnit(char16_t u) {
    return u == 0x20 || u == 0xA0 || (u >= 0x2000 && u <= 0x200B) || u == 0x3000;
}

// True when a glyph of `run` (or of a run of `line`) has a unit that `pred` accepts.
template <class Pred> bool AnyUnit(const TRun& run, Pred pred) {
    for (uint32_t k = 0; k < static_cast<uint32_t>(run.glyph_count); ++k)
        if (pred(run.GetGlyph(k).unit)) return true;
    return false;
}

template <class Pred> bool AnyUnit(const TLine& line, Pred pred) {
    return std::any_of(line.runs.begin(), line.runs.end(),
                       [&](const auto& run) { return AnyUnit(*run, pred); });
}

bool IsShownUnit(char16_t u) {
    return !IsBlankUnit(u);
}

bool HasProseWords(const TLine& line) {
    int words = 0;
    for (const auto& run : line.runs) words = CountWords(*run, words, Rows::kProseWords);
    return words >= Rows::kProseWords;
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

} // namespace

void RowJoin::CollectPieces(const std::vector<std::unique_ptr<Block>>& blocks) {
    m_pieces.clear();
    auto add = [&](size_t at, uint32_t line, const Block& b, double baseline) {
        if (!IsFiniteBox(b.box) || !std::isfinite(baseline) || !(b.height > 0) ||
            !std::isfinite(b.height))
            return;
        const auto self = static_cast<uint32_t>(m_pieces.size());
        m_pieces.push_back(
            {static_cast<uint32_t>(at), line, b.box, baseline, b.height, self, false});
    };
    for (size_t at = 0; at < blocks.size(); ++at) {
        const Block& b = *blocks[at];
        switch (b.GetKind()) {
        case Block::e_run:
            if (AnyUnit(static_cast<const TRun&>(b), IsShownUnit))
                add(at, kWhole, b, static_cast<const TRun&>(b).baseline);
            break;
        case Block::e_line: {
            const auto& line = static_cast<const TLine&>(b);
            if (!line.runs.empty() && AnyUnit(line, IsShownUnit))
                add(at, kWhole, line, line.runs.front()->baseline);
            break;
        }
        case Block::e_para: {
            const auto& lines = static_cast<const TPara&>(b).lines;
            for (size_t k = 0; k < lines.size(); ++k)
                if (!lines[k]->runs.empty() && AnyUnit(*lines[k], IsShownUnit))
                    add(at, static_cast<uint32_t>(k), *lines[k], lines[k]->runs.front()->baseline);
            break;
        }
        }
    }
}

void RowJoin::FormRows() {
    m_order.resize(m_pieces.size());
    for (uint32_t k = 0; k < m_order.size(); ++k) m_order[k] = k;
    std::sort(m_order.begin(), m_order.end(), [&](uint32_t a, uint32_t b) {
        const Piece& p = m_pieces[a];
        const Piece& q = m_pieces[b];
        if (p.baseline != q.baseline) return p.baseline > q.baseline;
        return a < b;
    });
    m_rows.clear();
    m_gaps.clear();
    for (size_t first = 0; first < m_order.size();) {
        const Piece& top = m_pieces[m_order[first]];
        size_t end = first + 1;
        while (end < m_order.size()) {
            const Piece& p = m_pieces[m_order[end]];
            if (top.baseline - p.baseline > Rows::kSameBaseline * std::min(top.height, p.height))
                break;
            ++end;
        }
        std::sort(m_order.begin() + static_cast<std::ptrdiff_t>(first),
                  m_order.begin() + static_cast<std::ptrdiff_t>(end), [&](uint32_t a, uint32_t b) {
                      const Box& p = m_pieces[a].box;
                      const Box& q = m_pieces[b].box;
                      if (p.x1 != q.x1) return p.x1 < q.x1;
                      return a < b;
                  });
        Row row{static_cast<uint32_t>(first),
                static_cast<uint32_t>(end),
                static_cast<uint32_t>(m_gaps.size()),
                0,
                top.baseline,
                top.height,
                0,
                0};
        uint32_t nearest = m_order[first];
        row.left = m_pieces[nearest].box.x1;
        row.right = m_pieces[nearest].box.x2;
        for (size_t k = first + 1; k < end; ++k) {
            const uint32_t p = m_order[k];
            const Box& box = m_pieces[p].box;
            if (box.x1 > row.right) {
                const auto self = static_cast<uint32_t>(m_gaps.size());
                m_gaps.push_back({nearest, p, static_cast<uint32_t>(m_rows.size()), row.right,
                                  box.x1, self, 0, 0, 0, 0, 0, false, false, false, self, self,
                                  e_unknown, 0, false});
            }
            if (box.x2 > row.right) {
                row.right = box.x2;
                nearest = p;
            }
        }
        row.end_gap = static_cast<uint32_t>(m_gaps.size());
        m_rows.push_back(row);
        first = end;
    }
}

// Marks the gaps in which text of a row just above or below stands at nearly the same
// height (the lines of a cell set a little higher, between two cells of this row). Rows
// within a few of each other are looked at, so the work stays in proportion to the pieces.
void RowJoin::FillGaps() {
    for (uint32_t r = 0; r < m_rows.size(); ++r) {
        const Row& row = m_rows[r];
        if (row.first_gap == row.end_gap) continue;
        const auto begin = m_gaps.begin() + row.first_gap;
        const auto end = m_gaps.begin() + row.end_gap;
        auto visit = [&](const Row& other) {
            for (uint32_t k = other.first; k < other.end; ++k) {
                const Piece& q = m_pieces[m_order[k]];
                auto it = std::upper_bound(begin, end, q.box.x1,
                                           [](double x, const Gap& g) { return x < g.hi; });
                for (; it != end && it->lo < q.box.x2; ++it) {
                    const Piece& left = m_pieces[it->left];
                    const Piece& right = m_pieces[it->right];
                    const double reach = std::max(VerticalOverlap(q.box, left.box),
                                                  VerticalOverlap(q.box, right.box));
                    if (reach > Rows::kFillsGap * std::min({q.height, left.height, right.height}))
                        it->filled = true;
                }
            }
        };
        const uint32_t first =
            r > Rows::kMaxRowsAhead ? r - static_cast<uint32_t>(Rows::kMaxRowsAhead) : 0;
        const auto last =
            static_cast<uint32_t>(std::min<size_t>(m_rows.size(), r + 1 + Rows::kMaxRowsAhead));
        for (uint32_t o = r; o-- > first && m_rows[o].baseline - row.baseline < row.height;)
            visit(m_rows[o]);
        for (uint32_t o = r + 1; o < last && row.baseline - m_rows[o].baseline < row.height; ++o)
            visit(m_rows[o]);
    }
}

// Lines of two paragraphs that face each other across gaps pair up line by line when they
// are columns of one table drawn each as a whole: line i of one beside line i + k of the
// other, k the same down the pair (lines of numbers beside the text, a column that starts
// lower). Pairs whose shift changes are columns of text set at pitches of their own, whose
// lines meet now and then, unless they are columns of a table whose cells wrap.
void RowJoin::MarkOutOfStep(const std::vector<std::unique_ptr<Block>>& blocks) {
    m_paired.clear();
    for (uint32_t g = 0; g < m_gaps.size(); ++g)
        if (m_pieces[m_gaps[g].left].line != kWhole && m_pieces[m_gaps[g].right].line != kWhole)
            m_paired.push_back(g);
    auto pair_of = [&](uint32_t g) {
        return std::pair(m_pieces[m_gaps[g].left].block, m_pieces[m_gaps[g].right].block);
    };
    auto shift = [&](uint32_t g) {
        return static_cast<int64_t>(m_pieces[m_gaps[g].left].line) -
               static_cast<int64_t>(m_pieces[m_gaps[g].right].line);
    };
    // By block: its lines with a gap on their right, and on their left.
    m_facing.assign(2 * blocks.size(), 0);
    for (const Gap& gap : m_gaps) {
        ++m_facing[2 * m_pieces[gap.left].block];
        ++m_facing[2 * m_pieces[gap.right].block + 1];
    }
    std::sort(m_paired.begin(), m_paired.end(), [&](uint32_t a, uint32_t b) {
        return std::pair(pair_of(a), a) < std::pair(pair_of(b), b);
    });
    for (size_t first = 0; first < m_paired.size();) {
        size_t end = first + 1;
        bool steady = true;
        while (end < m_paired.size() && pair_of(m_paired[end]) == pair_of(m_paired[first])) {
            steady &= shift(m_paired[end]) == shift(m_paired[first]);
            ++end;
        }
        const bool in_step = steady || AreTableColumns(first, end, blocks);
        for (size_t k = first; k < end; ++k) m_gaps[m_paired[k]].out_of_step = !in_step;
        first = end;
    }
}

// Two columns of a table, drawn each as a whole, whose shift changes where a cell of one
// wraps onto further lines: every line of one of them faces a line across a gap (the column
// without wrapped lines), no line is as long as running text, and each of those rows holds
// a further gap (a table of three columns or more) or the wrapped lines stand closer than
// the rows. Columns of text set at pitches of their own meet only now and then. `m_paired`
// [first, end) holds their gaps.
bool RowJoin::AreTableColumns(size_t first, size_t end,
                              const std::vector<std::unique_ptr<Block>>& blocks) const {
    const Gap& top = m_gaps[m_paired[first]];
    const uint32_t left = m_pieces[top.left].block, right = m_pieces[top.right].block;
    const auto& left_para = static_cast<const TPara&>(*blocks[left]);
    const auto& right_para = static_cast<const TPara&>(*blocks[right]);
    const bool left_faces = m_facing[2 * left] >= left_para.lines.size();
    const bool right_faces = m_facing[2 * right + 1] >= right_para.lines.size();
    if (!left_faces && !right_faces) return false;
    bool further = true;
    for (size_t k = first; k < end; ++k) {
        const Gap& gap = m_gaps[m_paired[k]];
        const Row& row = m_rows[gap.row];
        if (IsRunningText(m_pieces[gap.left]) || IsRunningText(m_pieces[gap.right])) return false;
        further &= row.end_gap - row.first_gap >= 2;
    }
    return further || (left_faces != right_faces &&
                       WrapsCloser(first, end, right_faces, right_faces ? left_para : right_para));
}

// True when the lines of `para`, on the left of the gaps of `m_paired` [first, end) if
// `left` else on their right, that face none of them stand closer to the line above than
// those that face one: the further lines of cells that wrap, set closer than the rows. The
// lines of a column of text keep one pitch, whichever of them meet rows across the gaps.
bool RowJoin::WrapsCloser(size_t first, size_t end, bool left, const TPara& para) const {
    double wrap_step = 0, row_step = INFINITY;
    size_t k = first;
    for (uint32_t j = 0; j < para.lines.size(); ++j) {
        const Gap* gap = k < end ? &m_gaps[m_paired[k]] : nullptr;
        const bool faces = gap && m_pieces[left ? gap->left : gap->right].line == j;
        k += faces;
        if (j == 0) {
            if (!faces) return false;
            continue;
        }
        if (para.lines[j - 1]->runs.empty() || para.lines[j]->runs.empty()) return false;
        const double step =
            para.lines[j - 1]->runs.front()->baseline - para.lines[j]->runs.front()->baseline;
        if (faces)
            row_step = std::min(row_step, step);
        else
            wrap_step = std::max(wrap_step, step);
    }
    return k == end && wrap_step > 0 && wrap_step < Rows::kWrapStep * row_step;
}

uint32_t RowJoin::Head(uint32_t gap) {
    uint32_t head = gap;
    while (m_gaps[head].stack != head) head = m_gaps[head].stack;
    while (m_gaps[gap].stack != head) {
        const uint32_t next = m_gaps[gap].stack;
        m_gaps[gap].stack = head;
        gap = next;
    }
    return head;
}

// What row `at` holds beside `gap`: the gap of its own that overlaps it most, kFilled when a
// piece of it fills the gap, kOneSided when its pieces all lie on one side, kNarrows when
// they lie on one side but reach into the gap.
uint32_t RowJoin::Beside(const Gap& gap, uint32_t at) const {
    const Row& row = m_rows[at];
    const auto begin = m_gaps.begin() + row.first_gap;
    const auto end = m_gaps.begin() + row.end_gap;
    auto it =
        std::upper_bound(begin, end, gap.lo, [](double lo, const Gap& o) { return lo < o.hi; });
    uint32_t best = kOneSided;
    double best_overlap = 0;
    for (; it != end && it->lo < gap.hi; ++it) {
        const double overlap = std::min(gap.hi, it->hi) - std::max(gap.lo, it->lo);
        if (overlap > best_overlap) {
            best_overlap = overlap;
            best = static_cast<uint32_t>(it - m_gaps.begin());
        }
    }
    // A line that starts on one side and reaches into the gap narrows it (the further line
    // of a wrapped cell); one across it or standing wholly inside it (a heading of a column
    // between the two) fills it.
    if (best == kOneSided && gap.hi > row.left && gap.lo < row.right)
        return (row.left < gap.lo) != (row.right > gap.hi) ? kNarrows : kFilled;
    if (best != kOneSided && m_gaps[best].filled) return kFilled;
    return best;
}

// Links each gap to the gap that continues it in the rows below: the first row within reach
// that has a gap beside it, unless a piece of a row on the way fills it. Rows on the way
// with text on one side only (the further lines of a cell that wraps) are passed over; a
// line that reaches into the gap is passed over only when the lines on the way stand
// closer together than the row found, as the lines of a wrapped cell do. The rows passed
// over are counted as a sign of two columns set at pitches of their own; where the row
// found lies beyond the rows' step, only those that hold text under either piece of the
// gap count: the others are lines of other cells of the rows, wrapped or set a little
// lower, that stand across further gaps.
void RowJoin::LinkGaps(const std::vector<std::unique_ptr<Block>>& blocks) {
    m_carriers.clear();
    for (uint32_t r = 0; r < m_rows.size(); ++r) {
        for (uint32_t g = m_rows[r].first_gap; g < m_rows[r].end_gap; ++g) {
            if (m_gaps[g].filled) continue;
            const double reach = RowReach(m_gaps[g]);
            const auto last =
                static_cast<uint32_t>(std::min<size_t>(m_rows.size(), r + 1 + Rows::kMaxRowsAhead));
            uint32_t skipped = 0;
            uint32_t under = 0; // of them, the rows with text under either piece of the gap
            // The largest step from row to row on the way: the lines of a cell that wraps
            // stand closer to each other than the rows do, and a row whose cell wraps
            // reaches as far as the row after its last line.
            double wrap_step = 0;
            bool narrowed = false; // a line on the way reaches into the gap
            // Every line on the way stands under the gap's left piece, as the further lines
            // of its cell do.
            const Piece& cell = m_pieces[m_gaps[g].left];
            bool under_cell = true;
            // The last row that has the gap or carries it on.
            uint32_t from = r;
            for (uint32_t below = r + 1; below < last; ++below) {
                const double step = m_rows[below - 1].baseline - m_rows[below].baseline;
                if (m_rows[from].baseline - m_rows[below].baseline > reach &&
                    !(step <= reach && wrap_step < Rows::kWrapStep * step))
                    break;
                const uint32_t beside = Beside(m_gaps[g], below);
                if (beside == kFilled) {
                    const uint32_t piece = narrowed ? kWhole : CarriesGap(m_gaps[g], below, blocks);
                    if (piece == kWhole) break;
                    m_carriers.emplace_back(piece, g);
                    ++m_gaps[g].carried;
                    from = below;
                    continue;
                }
                if (beside != kOneSided && beside != kNarrows) {
                    if (narrowed && !(wrap_step < Rows::kWrapStep * step)) {
                        if (under_cell) m_gaps[g].wraps_on = beside;
                        break;
                    }
                    m_gaps[Head(beside)].stack = Head(g);
                    const bool beyond = m_rows[from].baseline - m_rows[below].baseline > reach;
                    m_gaps[g].skipped = beyond ? under : skipped;
                    break;
                }
                ++skipped;
                under += RunsUnder(m_gaps[g], below);
                wrap_step = std::max(wrap_step, step);
                narrowed |= beside == kNarrows;
                under_cell &= m_rows[below].left > cell.box.x1 - Rows::kWrapIndent * cell.height &&
                              m_rows[below].right < m_gaps[g].hi;
            }
        }
    }
}

// True when row `at` holds text under the piece on either side of `gap`: a line of one of
// the two columns it parts.
bool RowJoin::RunsUnder(const Gap& gap, uint32_t at) const {
    const Row& row = m_rows[at];
    const Box& left = m_pieces[gap.left].box;
    const Box& right = m_pieces[gap.right].box;
    return (row.left < left.x2 && row.right > left.x1) ||
           (row.left < right.x2 && row.right > right.x1);
}

// The piece of row `at` when it is one line across `gap` whose runs leave a space wider
// than a word space within it, else kWhole: a row of the same listing whose cells stood
// close enough for the line assembly to join them (code whose comment follows it nearer
// than on the gap's row).
uint32_t RowJoin::CarriesGap(const Gap& gap, uint32_t at,
                             const std::vector<std::unique_ptr<Block>>& blocks) {
    const Row& row = m_rows[at];
    uint32_t piece = kWhole;
    for (uint32_t k = row.first; k < row.end; ++k) {
        const Piece& p = m_pieces[m_order[k]];
        if (p.box.x2 <= gap.lo || p.box.x1 >= gap.hi) continue;
        if (piece != kWhole || p.box.x1 >= gap.lo || p.box.x2 <= gap.hi) return kWhole;
        piece = m_order[k];
    }
    if (piece == kWhole) return kWhole;
    const Piece& across = m_pieces[piece];
    if (blocks[across.block]->GetKind() == Block::e_run) return kWhole;
    const TLine& line = LineOf(across, blocks);
    m_spans.clear();
    for (const auto& run : line.runs)
        if (run->box.x2 > gap.lo && run->box.x1 < gap.hi)
            m_spans.emplace_back(run->box.x1, run->box.x2);
    std::sort(m_spans.begin(), m_spans.end());
    const double space = Rows::kCellSpace * across.height;
    double covered = gap.lo;
    for (const auto& [x1, x2] : m_spans) {
        if (x1 - covered >= space) return piece;
        covered = std::max(covered, x2);
    }
    return gap.hi - covered >= space ? piece : kWhole;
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

// How many rows beyond `gap`, going `down` or up at the pitch of a listing, hold text below
// or above its `left` (or right) piece only: text that may stand in the gap but does not
// cross it.
uint32_t RowJoin::RunsOnAlone(const Gap& gap, bool down, bool left) const {
    const double reach = RowReach(gap);
    const Box& side = m_pieces[left ? gap.left : gap.right].box;
    uint32_t alone = 0;
    double baseline = m_rows[gap.row].baseline;
    for (uint32_t r = gap.row; alone < Rows::kMaxRowsAhead;) {
        if (down ? r + 1 >= m_rows.size() : r == 0) break;
        r = down ? r + 1 : r - 1;
        const Row& row = m_rows[r];
        if (std::fabs(baseline - row.baseline) > reach) break;
        if (left ? row.right > gap.hi : row.left < gap.lo) break;
        if (row.right <= side.x1 || row.left >= side.x2) break;
        ++alone;
        baseline = row.baseline;
    }
    return alone;
}

// Stacks with lines of running text on one side, across a wide space from short pieces
// without prose on the other: how far the text runs on beyond them alone. A column of text
// that runs on for more lines than it meets the other side is no column of cells; it meets
// a short block of something else on a few baselines by chance (a heading and the line
// below it beside the headings of a form's boxes).
void RowJoin::CountRunsOn() {
    for (uint32_t g = 0; g < m_gaps.size(); ++g) {
        Gap& head = m_gaps[g];
        if (head.stack != g || head.rows < 2) continue;
        const bool left = head.prose_left == head.rows && head.prose_right == 0;
        if (!left && !(head.prose_right == head.rows && head.prose_left == 0)) continue;
        const Gap& top = m_gaps[head.top];
        const Gap& bottom = m_gaps[head.bottom];
        if (!IsWide(top) || !IsWide(bottom) ||
            !IsRunningText(m_pieces[left ? top.left : top.right]) ||
            !IsRunningText(m_pieces[left ? bottom.left : bottom.right]))
            continue;
        head.alone = RunsOnAlone(top, false, left) + RunsOnAlone(bottom, true, left);
    }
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
    m_columns.assign(2 * m_gaps.size(), {kWhole, kWhole});
    for (uint32_t g = 0; g < m_gaps.size(); ++g) {
        const uint32_t h = Head(g);
        for (const bool left : {true, false}) {
            const Piece& piece = m_pieces[left ? m_gaps[g].left : m_gaps[g].right];
            const Piece& other = m_pieces[left ? m_gaps[g].right : m_gaps[g].left];
            Column& column = m_columns[2 * h + !left];
            same(column.text, piece.line != kWhole && !IsRunningText(other) ? piece.block : kMixed);
            same(column.beside, other.line != kWhole ? other.block : kMixed);
        }
    }
    // A paragraph of running text, not a cell whose text wraps beside a cell of a table that
    // wraps too (a term and its description): the pieces beside it are not all lines of
    // one block.
    for (uint32_t g = 0; g < m_gaps.size(); ++g) {
        const Gap& head = m_gaps[g];
        if (head.stack != g) continue;
        for (const bool left : {true, false}) {
            Column& column = m_columns[2 * g + !left];
            if (column.text >= kMixed) continue;
            if (head.rows < 2 || (left ? head.prose_left : head.prose_right) < head.rows ||
                column.beside != kMixed ||
                ProseLinesFilling(static_cast<const TPara&>(*blocks[column.text])) <= head.rows)
                column.text = kMixed;
        }
    }
    for (uint32_t g = 0; g < m_gaps.size(); ++g) {
        const uint32_t h = Head(g);
        m_gaps[g].beside_text =
            m_columns[2 * h].text < kMixed || m_columns[2 * h + 1].text < kMixed;
    }
}

// Blocks set side by side, each a title line drawn with the short lines under it (the
// boxes of a graph): the titles nearly meet across the stack's narrowest gap while the
// lines under them stand far apart. Read line by line across, each block would be cut up.
void RowJoin::FindTitledBlocks(const std::vector<std::unique_ptr<Block>>& blocks) {
    m_titles.assign(m_gaps.size(), kWhole);
    for (uint32_t g = 0; g < m_gaps.size(); ++g) {
        const uint32_t h = Head(g);
        const uint32_t t = m_titles[h];
        if (t == kWhole || m_gaps[g].hi - m_gaps[g].lo < m_gaps[t].hi - m_gaps[t].lo)
            m_titles[h] = g;
    }
    for (uint32_t g = 0; g < m_gaps.size(); ++g) {
        Gap& head = m_gaps[g];
        if (head.stack != g || head.rows < 3 || head.prose_left != 1 || head.prose_right != 1)
            continue;
        const Gap& title = m_gaps[m_titles[g]];
        const Piece& left = m_pieces[title.left];
        const Piece& right = m_pieces[title.right];
        if (left.line != 0 || right.line != 0 || !IsProse(left, blocks) || !IsProse(right, blocks))
            continue;
        bool apart = true;
        for (uint32_t k = head.top; k <= head.bottom && apart; ++k)
            if (k != m_titles[g] && Head(k) == g)
                apart = 2 * (title.hi - title.lo) < m_gaps[k].hi - m_gaps[k].lo;
        head.titled = apart;
    }
}

bool RowJoin::ShowsLetters(const Piece& piece, const std::vector<std::unique_ptr<Block>>& blocks) {
    const Block& b = *blocks[piece.block];
    return b.GetKind() == Block::e_run ? AnyUnit(static_cast<const TRun&>(b), IsLetterUnit)
                                       : AnyUnit(LineOf(piece, blocks), IsLetterUnit);
}

const TRun& RowJoin::FirstRun(const Piece& piece,
                              const std::vector<std::unique_ptr<Block>>& blocks) {
    const Block& b = *blocks[piece.block];
    return b.GetKind() == Block::e_run ? static_cast<const TRun&>(b)
                                       : *LineOf(piece, blocks).runs.front();
}

const TLine& RowJoin::LineOf(const Piece& piece,
                             const std::vector<std::unique_ptr<Block>>& blocks) {
    const Block& b = *blocks[piece.block];
    return piece.line == kWhole ? static_cast<const TLine&>(b)
                                : *static_cast<const TPara&>(b).lines[piece.line];
}

bool RowJoin::IsProse(const Piece& piece, const std::vector<std::unique_ptr<Block>>& blocks) const {
    if (piece.box.x2 - piece.box.x1 < Rows::kProseWidth * piece.height) return false;
    const Block& b = *blocks[piece.block];
    if (b.GetKind() == Block::e_run)
        return CountWords(static_cast<const TRun&>(b), 0, Rows::kProseWords) >= Rows::kProseWords;
    return HasProseWords(LineOf(piece, blocks));
}

bool RowJoin::IsRunningText(const Piece& piece) {
    return piece.box.x2 - piece.box.x1 >= Rows::kRunningTextWidth * piece.height;
}

// How far from the row of `gap` the next row of a listing may stand, baseline to baseline.
double RowJoin::RowReach(const Gap& gap) const {
    return Rows::kMaxRowStep * std::max(m_pieces[gap.left].height, m_pieces[gap.right].height);
}

// A gap as wide as a line of prose.
bool RowJoin::IsWide(const Gap& gap) const {
    return gap.hi - gap.lo >
           Rows::kProseWidth * std::max(m_pieces[gap.left].height, m_pieces[gap.right].height);
}

// True when nothing stands in `gap`, it is narrow enough to part cells and the pieces on its
// sides are of heights alike.
bool RowJoin::CanPartCells(const Gap& gap) const {
    const double hl = m_pieces[gap.left].height, hr = m_pieces[gap.right].height;
    return !gap.filled && !gap.out_of_step && !gap.beside_text &&
           gap.hi - gap.lo <= Rows::kMaxCellGap * std::max(hl, hr) &&
           std::fabs(hl - hr) <= Rows::kHeightSpread * std::max(hl, hr);
}

bool RowJoin::IsCellGap(const Gap& gap) {
    const Gap& stack = m_gaps[Head(static_cast<uint32_t>(&gap - m_gaps.data()))];
    const bool gutter = 2 * stack.prose_left >= stack.rows && 2 * stack.prose_right >= stack.rows;
    // The rows of a table stand in step: a stack that passes over more rows with text on one
    // side only than it has rows parts two columns of lines set at pitches of their own,
    // whose baselines meet now and then. Rows that carry the stack on count as its rows.
    const uint32_t rows = stack.rows + stack.carried;
    return rows >= 2 && !gutter && stack.passed < rows && stack.alone <= rows && !stack.titled &&
           CanPartCells(gap);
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
        if (p.box.x1 >= left.box.x2) break;
        if (p.in_row && p.box.x2 > right.box.x1) return true;
    }
    return false;
}

// A stack of gaps too short to show itself a cell gap, or with text on both sides that reads
// as prose, parts cells all the same when the rows just above and just below it are rows of
// cells read whole across it: the cells of a few rows that the producer drew apart where
// the rows around them came out joined, or the padded cells of a spreadsheet, whose blanks
// make them look like prose. A gutter between columns of text runs down until the text ends
// and is not shut by rows of cells at both ends. The head or foot of the page shuts a stack
// as such a row does: the last rows of a table at the foot of a page, whose other end rows
// of cells shut, are rows too.
void RowJoin::JoinShutStacks() {
    for (Piece& piece : m_pieces) piece.in_row = false;
    for (const Gap& gap : m_gaps)
        if (gap.cells) m_pieces[gap.left].in_row = m_pieces[gap.right].in_row = true;
    for (uint32_t g = 0; g < m_gaps.size(); ++g) {
        Gap& gap = m_gaps[g];
        if (gap.cells || !CanPartCells(gap)) continue;
        Gap& head = m_gaps[Head(g)];
        if (head.shut == e_unknown) {
            const Gap& top = m_gaps[head.top];
            const Gap& bottom = m_gaps[head.bottom];
            const bool at_top = top.row == 0, at_foot = bottom.row + 1 == m_rows.size();
            const bool shut = !(at_top && at_foot) && (at_top || RowCrosses(top, top.row - 1)) &&
                              (at_foot || RowCrosses(bottom, bottom.row + 1));
            head.shut = shut ? e_shut : e_open;
        }
        gap.cells = head.shut == e_shut && head.passed == 0;
    }
}

// A row of cells whose cell wraps onto a line at the rows' own pitch: the wrapped line
// reaches into the gap beside the cell and stops it, so that gap alone would part the row
// (its last cells on a line of their own). It parts cells all the same when another gap of
// its row parts cells and the gap it would run down to past the wrapped lines does too.
// Rows are looked at from the bottom up, so that rows that wrap one after another join.
void RowJoin::JoinWrappedRows() {
    for (uint32_t g = static_cast<uint32_t>(m_gaps.size()); g-- > 0;) {
        Gap& gap = m_gaps[g];
        if (gap.cells || gap.wraps_on == kWhole || !m_gaps[gap.wraps_on].cells ||
            !CanPartCells(gap))
            continue;
        const Row& row = m_rows[gap.row];
        for (uint32_t k = row.first_gap; k < row.end_gap && !gap.cells; ++k)
            gap.cells = k != g && m_gaps[k].cells;
    }
}

// A paragraph of a few lines or more of which fewer than half would stand in rows is text
// set beside the rows (a column whose first line meets a heading or a line of the next
// column), not a column of cells: it stays whole.
void RowJoin::KeepParagraphsWhole(const std::vector<std::unique_ptr<Block>>& blocks) {
    m_in_rows.assign(blocks.size(), 0);
    for (Piece& piece : m_pieces) piece.in_row = false;
    for (const Gap& gap : m_gaps)
        if (gap.cells) m_pieces[gap.left].in_row = m_pieces[gap.right].in_row = true;
    // A line that carries a gap of cells on is a row already.
    for (const auto& [piece, gap] : m_carriers)
        if (m_gaps[gap].cells) m_pieces[piece].in_row = true;
    for (const Piece& piece : m_pieces)
        if (piece.in_row && piece.line != kWhole) ++m_in_rows[piece.block];
    auto loose = [&](const Piece& piece) {
        if (piece.line == kWhole) return false;
        const size_t lines = static_cast<const TPara&>(*blocks[piece.block]).lines.size();
        return lines >= Rows::kWholeParagraphLines && 2 * m_in_rows[piece.block] < lines;
    };
    for (Gap& gap : m_gaps)
        if (gap.cells && (loose(m_pieces[gap.left]) || loose(m_pieces[gap.right])))
            gap.cells = false;
}

// Rows whose cells wrap onto lines of their own set closer than the rows (a term of two
// lines beside its description, a description beside its price): read line by line across,
// the cells would interleave ("Rapid diagnostic Immunoassays that detect" / "test parasite
// in a drop") or a wrapped cell would be cut by the cells after it ("A steel bolt of ten
// 0.50" / "millimetres"), so such a row reads across up to a cell that wraps, then that
// cell's further lines, then on across. A wrapped last cell reads so already. Cells that
// wrap onto as many lines each look like a group of rows set closer than the next (a
// table's rows in fives, a contents page): they are taken for wrapped cells only in a table
// that shows cells wrapping onto different numbers of lines elsewhere.
void RowJoin::FindBands(const std::vector<std::unique_ptr<Block>>& blocks) {
    m_wrapping.assign(m_gaps.size(), 0);
    for (const bool even : {false, true}) {
        m_bands.clear();
        m_band_order.clear();
        for (uint32_t r = 0; r + 1 < m_rows.size();)
            r = OpensBand(r, even, blocks) ? m_bands.back().end : r + 1;
        if (std::find(m_wrapping.begin(), m_wrapping.end(), 1) == m_wrapping.end()) return;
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
// Cells that wrap onto as many lines each count when `even` and the table has shown cells
// wrapping (`m_wrapping`).
bool RowJoin::OpensBand(uint32_t r, bool even, const std::vector<std::unique_ptr<Block>>& blocks) {
    const Row& top = m_rows[r];
    const uint32_t cells = top.end - top.first;
    if (top.end_gap - top.first_gap + 1 != cells || cells < 2) return false;
    for (uint32_t g = top.first_gap; g < top.end_gap; ++g)
        if (!m_gaps[g].cells) return false;
    auto step = [&](uint32_t to) { return m_rows[to - 1].baseline - m_rows[to].baseline; };
    const double wrap = step(r + 1);
    uint32_t end = r + 1;
    while (end < m_rows.size() && end - r <= Rows::kMaxRowsAhead &&
           std::fabs(step(end) - wrap) <= Rows::kSameBaseline * top.height)
        ++end;
    const uint32_t head = Head(top.first_gap);
    const double reach = RowReach(m_gaps[top.first_gap]);
    auto wider = [&](double pitch) { return wrap < Rows::kWrapStep * pitch && pitch <= reach; };
    bool next = false;
    if (end < m_rows.size() && wider(step(end)))
        for (uint32_t g = m_rows[end].first_gap; g < m_rows[end].end_gap && !next; ++g)
            next = Head(g) == head;
    if (!next && !(r > 0 && wider(step(r)) && m_gaps[m_gaps[head].top].row < r)) return false;
    // By cell: the least left edge, less an indent, of it and the cells after it. A further
    // line belongs to the last cell whose edge it starts right of, found by a search.
    m_cell_from.resize(cells);
    double least = INFINITY;
    for (uint32_t c = cells; c-- > 0;) {
        const Piece& cell = m_pieces[m_order[top.first + c]];
        least = std::min(least, cell.box.x1 - Rows::kWrapIndent * cell.height);
        m_cell_from[c] = least;
    }
    auto cell_of = [&](const Piece& p) {
        const auto it = std::upper_bound(m_cell_from.begin(), m_cell_from.end(), p.box.x1);
        if (it == m_cell_from.begin()) return kWhole;
        const auto c = static_cast<uint32_t>(it - m_cell_from.begin() - 1);
        const Piece& cell = m_pieces[m_order[top.first + c]];
        if (c + 1 < cells && p.box.x2 > m_pieces[m_order[top.first + c + 1]].box.x1) return kWhole;
        if (std::fabs(p.height - cell.height) >
            Rows::kHeightSpread * std::max(p.height, cell.height))
            return kWhole;
        return c;
    };
    m_cell_lines.assign(cells, 1);
    m_further.clear();
    for (uint32_t q = r + 1; q < end; ++q)
        for (uint32_t k = m_rows[q].first; k < m_rows[q].end; ++k) {
            const uint32_t c = cell_of(m_pieces[m_order[k]]);
            if (c == kWhole || m_cell_lines[c] != q - r) return false;
            ++m_cell_lines[c];
            m_further.emplace_back(c, m_order[k]);
        }
    const bool uneven = std::any_of(m_cell_lines.begin(), m_cell_lines.end(),
                                    [&](uint32_t n) { return n != m_cell_lines.front(); });
    if (!uneven && !(even && m_wrapping[head])) return false;
    // The further lines cell by cell, each cell's top down.
    std::stable_sort(m_further.begin(), m_further.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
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
        const Piece& first = m_pieces[m_band_order[from].piece];
        double widest = 0;
        for (uint32_t k = from; k < m_band_order.size(); ++k) {
            const Box& box = m_pieces[m_band_order[k].piece].box;
            widest = std::max(widest, box.x2 - box.x1);
        }
        // Its lines but the last fill the cell, and they stand where its first line does, at
        // its height and in its font: words that went on where the first line ran out of
        // room, not the heading of the next rows.
        bool fills = true, aligned = true;
        const SDF::Obj* font = FirstRun(first, blocks).font;
        for (uint32_t k = from; k < m_band_order.size(); ++k) {
            const Piece& p = m_pieces[m_band_order[k].piece];
            if (k + 1 < m_band_order.size())
                fills &= p.box.x2 - p.box.x1 >= Rows::kFullLine * widest;
            aligned &= std::fabs(p.box.x1 - first.box.x1) <= Rows::kWrapIndent * first.height &&
                       std::fabs(p.height - first.height) <= Rows::kSameBaseline * first.height &&
                       FirstRun(p, blocks).font == font;
        }
        running |= fills && IsRunningText(first) && IsProse(first, blocks);
        wraps_whole = fills && aligned;
    }
    const bool one = wrapped == 1 && wraps_whole && next && m_cell_lines.back() == 1 &&
                     std::count(m_cell_lines.begin(), m_cell_lines.end(), 1u) + 1 == cells;
    if (!(wrapped >= 2 && running) && !one) {
        m_band_order.resize(first_piece);
        return false;
    }
    if (uneven && !even) m_wrapping[head] = 1;
    m_bands.push_back({r, end, first_piece, static_cast<uint32_t>(m_band_order.size()), wrap});
    return true;
}

bool RowJoin::Join(std::vector<std::unique_ptr<Block>>& blocks) {
    CollectPieces(blocks);
    FormRows();
    if (m_gaps.empty()) return false;
    FillGaps();
    MarkOutOfStep(blocks);
    LinkGaps(blocks);
    for (uint32_t g = 0; g < m_gaps.size(); ++g) {
        Gap& head = m_gaps[Head(g)];
        if (head.rows == 0) head.top = g;
        head.bottom = g;
        ++head.rows;
        if (&head != &m_gaps[g]) head.carried += m_gaps[g].carried;
        head.passed += m_gaps[g].skipped;
        head.prose_left += IsProse(m_pieces[m_gaps[g].left], blocks);
        head.prose_right += IsProse(m_pieces[m_gaps[g].right], blocks);
    }
    for (uint32_t g = 0; g < m_gaps.size(); ++g)
        if (m_gaps[g].stack == g) m_gaps[g].carried += CarriedAbove(m_gaps[g].top, blocks);
    CountRunsOn();
    FindTextBeside(blocks);
    FindTitledBlocks(blocks);
    for (Gap& gap : m_gaps) gap.cells = IsCellGap(gap);
    JoinShutStacks();
    KeepParagraphsWhole(blocks);
    JoinWrappedRows();
    FindBands(blocks);
    // The rows of bands get groups too; Rebuild passes over them and takes their pieces
    // cell by cell.
    bool joined = !m_bands.empty();
    for (const Row& row : m_rows) {
        uint32_t g = row.first_gap;
        uint32_t head = m_order[row.first];
        for (uint32_t k = row.first; k < row.end; ++k) {
            const uint32_t p = m_order[k];
            if (g < row.end_gap && m_gaps[g].right == p) {
                if (!m_gaps[g].cells) head = p;
                joined |= m_gaps[g].cells;
                ++g;
            }
            m_pieces[p].group = head;
        }
    }
    if (joined) Rebuild(blocks);
    return joined;
}

void RowJoin::Rebuild(std::vector<std::unique_ptr<Block>>& blocks) {
    std::vector<char> opened(blocks.size(), 0);
    auto take = [&](const Piece& piece) -> std::unique_ptr<TLine> {
        if (piece.line == kWhole) return AsLine(blocks[piece.block].release());
        opened[piece.block] = 1;
        return std::move(static_cast<TPara&>(*blocks[piece.block]).lines[piece.line]);
    };
    std::vector<std::unique_ptr<Block>> rows;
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
