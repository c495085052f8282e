#include "PDF/Text/RowJoin.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "PDF/Text/BoxGeometry.h"
#include "PDF/Text/Rules/LineJudge.h"
#include "PDF/Text/Rules/Thresholds.h"
#include "PDF/Text/TPara.h"
#include "PDF/Text/Rules/WordGap.h"

namespace plx::PDF {

namespace {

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

// The characters that draw the rules of a table set in a monospaced font, and the lines and
// corners of box drawing.
bool IsRuleUnit(char16_t u) {
    return u == '-' || u == '=' || u == '_' || u == '+' || u == '|' || (u >= 0x2500 && u <= 0x257F);
}

bool IsTextUnit(char16_t u) {
    return !IsBlankUnit(u) && !IsRuleUnit(u);
}

} // namespace

void RowJoin::CollectPieces(const std::vector<std::unique_ptr<Block>>& blocks) {
    m_pieces.clear();
    m_pieces.reserve(blocks.size());
    auto add = [&](size_t at, uint32_t line, const Block& b, double baseline) {
        if (!IsFiniteBox(b.box) || !std::isfinite(baseline) || !(b.height > 0) ||
            !std::isfinite(b.height))
            return;
        const auto self = static_cast<uint32_t>(m_pieces.size());
        m_pieces.push_back({static_cast<uint32_t>(at), line, self, self, &b, baseline});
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
    // The blocks come sorted top down, and the pieces of a row mostly left to right: a look
    // at whether they are in order already costs one pass. (Both orders are total: no two
    // pieces compare equal.)
    const auto sort = [](auto first, auto last, auto before) {
        if (!std::is_sorted(first, last, before)) std::sort(first, last, before);
    };
    sort(m_order.begin(), m_order.end(), [&](uint32_t a, uint32_t b) {
        const Piece& p = m_pieces[a];
        const Piece& q = m_pieces[b];
        if (p.baseline != q.baseline) return p.baseline > q.baseline;
        return a < b;
    });
    m_rows.clear();
    m_gaps.clear();
    m_marks.clear();
    for (size_t first = 0; first < m_order.size();) {
        const Piece& top = m_pieces[m_order[first]];
        size_t end = first + 1;
        while (end < m_order.size()) {
            const Piece& p = m_pieces[m_order[end]];
            if (top.baseline - p.baseline >
                Rows::kSameBaseline * std::min(top.GetHeight(), p.GetHeight()))
                break;
            ++end;
        }
        sort(m_order.begin() + static_cast<std::ptrdiff_t>(first),
             m_order.begin() + static_cast<std::ptrdiff_t>(end), [&](uint32_t a, uint32_t b) {
                 const Box& p = m_pieces[a].GetBox();
                 const Box& q = m_pieces[b].GetBox();
                 if (p.x1 != q.x1) return p.x1 < q.x1;
                 return a < b;
             });
        Row row{static_cast<uint32_t>(first),
                static_cast<uint32_t>(end),
                static_cast<uint32_t>(m_gaps.size()),
                0,
                top.baseline,
                top.GetHeight(),
                0,
                0};
        uint32_t nearest = m_order[first];
        row.left = m_pieces[nearest].GetBox().x1;
        row.right = m_pieces[nearest].GetBox().x2;
        for (size_t k = first + 1; k < end; ++k) {
            const uint32_t p = m_order[k];
            const Box& box = m_pieces[p].GetBox();
            if (box.x1 > row.right) {
                const auto self = static_cast<uint32_t>(m_gaps.size());
                m_gaps.push_back(
                    {nearest, p, static_cast<uint32_t>(m_rows.size()), self, 0, 0, kWhole});
                m_marks.emplace_back();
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
                auto it = std::upper_bound(begin, end, q.GetBox().x1,
                                           [this](double x, const Gap& g) { return x < Hi(g); });
                for (; it != end && Lo(*it) < q.GetBox().x2; ++it) {
                    const Piece& left = m_pieces[it->left];
                    const Piece& right = m_pieces[it->right];
                    const double reach = std::max(VerticalOverlap(q.GetBox(), left.GetBox()),
                                                  VerticalOverlap(q.GetBox(), right.GetBox()));
                    if (reach > Rows::kFillsGap *
                                    std::min({q.GetHeight(), left.GetHeight(), right.GetHeight()}))
                        m_marks[it - m_gaps.begin()].filled = true;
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
        for (size_t k = first; k < end; ++k) m_marks[m_paired[k]].out_of_step = !in_step;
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
        further &= row.end_gap - row.first_gap + 1 >= Rows::kMinTableCells;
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
    return Root(m_gaps, &Gap::stack, gap);
}

// What row `at` holds beside `gap`: the gap of its own that overlaps it most, kFilled when a
// piece of it fills the gap, kOneSided when its pieces all lie on one side, kNarrows when
// they lie on one side but reach into the gap.
uint32_t RowJoin::Beside(const Gap& gap, uint32_t at) const {
    const Row& row = m_rows[at];
    const auto begin = m_gaps.begin() + row.first_gap;
    const auto end = m_gaps.begin() + row.end_gap;
    auto it = std::upper_bound(begin, end, Lo(gap),
                               [this](double lo, const Gap& o) { return lo < Hi(o); });
    uint32_t best = kOneSided;
    double best_overlap = 0;
    for (; it != end && Lo(*it) < Hi(gap); ++it) {
        const double overlap = std::min(Hi(gap), Hi(*it)) - std::max(Lo(gap), Lo(*it));
        if (overlap > best_overlap) {
            best_overlap = overlap;
            best = static_cast<uint32_t>(it - m_gaps.begin());
        }
    }
    // A line that starts on one side and reaches into the gap narrows it (the further line
    // of a wrapped cell); one across it or standing wholly inside it (a heading of a column
    // between the two) fills it.
    if (best == kOneSided && Hi(gap) > row.left && Lo(gap) < row.right)
        return (row.left < Lo(gap)) != (row.right > Hi(gap)) ? kNarrows : kFilled;
    if (best != kOneSided && m_marks[best].filled) return kFilled;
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
            if (m_marks[g].filled) continue;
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
                    // A rule drawn in characters across the table (under its header) parts no
                    // cells: the gap runs on below it.
                    if (IsRuleRow(m_gaps[g], below, blocks)) {
                        from = below;
                        continue;
                    }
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
                if (!WrapsRightCell(m_gaps[g], below, blocks)) {
                    ++skipped;
                    under += RunsUnder(m_gaps[g], below);
                }
                wrap_step = std::max(wrap_step, step);
                narrowed |= beside == kNarrows;
                under_cell &=
                    m_rows[below].left > cell.GetBox().x1 - Rows::kWrapIndent * cell.GetHeight() &&
                    m_rows[below].right < Hi(m_gaps[g]);
            }
        }
    }
}

// True when row `at` holds nothing but further lines of the paragraph whose line is the piece
// right of `gap`, standing under it: the row's last cell wraps, as a definition beside its
// number in a margin does, and reads so already. They are no sign of two columns at pitches
// of their own. The piece left of the gap is a label, no line of prose: beside a column of
// prose, the lines of the next column are a column of their own.
bool RowJoin::WrapsRightCell(const Gap& gap, uint32_t at,
                             const std::vector<std::unique_ptr<Block>>& blocks) const {
    const Piece& cell = m_pieces[gap.right];
    if (cell.line == kWhole || IsProse(m_pieces[gap.left], blocks)) return false;
    const Row& row = m_rows[at];
    for (uint32_t k = row.first; k < row.end; ++k) {
        const Piece& p = m_pieces[m_order[k]];
        if (p.block != cell.block || p.line <= cell.line ||
            p.GetBox().x1 < cell.GetBox().x1 - Rows::kWrapIndent * cell.GetHeight())
            return false;
    }
    return true;
}

// True when the pieces of row `at` that reach into `gap` draw nothing but rules.
bool RowJoin::IsRuleRow(const Gap& gap, uint32_t at,
                        const std::vector<std::unique_ptr<Block>>& blocks) const {
    const Row& row = m_rows[at];
    for (uint32_t k = row.first; k < row.end; ++k) {
        const Piece& p = m_pieces[m_order[k]];
        if (p.GetBox().x2 <= Lo(gap) || p.GetBox().x1 >= Hi(gap)) continue;
        const Block& b = *blocks[p.block];
        if (b.GetKind() == Block::e_run ? AnyUnit(static_cast<const TRun&>(b), IsTextUnit)
                                        : AnyUnit(LineOf(p, blocks), IsTextUnit))
            return false;
    }
    return true;
}

// True when row `at` holds text under the piece on either side of `gap`: a line of one of
// the two columns it parts.
bool RowJoin::RunsUnder(const Gap& gap, uint32_t at) const {
    const Row& row = m_rows[at];
    const Box& left = m_pieces[gap.left].GetBox();
    const Box& right = m_pieces[gap.right].GetBox();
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
        if (p.GetBox().x2 <= Lo(gap) || p.GetBox().x1 >= Hi(gap)) continue;
        if (piece != kWhole || p.GetBox().x1 >= Lo(gap) || p.GetBox().x2 <= Hi(gap)) return kWhole;
        piece = m_order[k];
    }
    if (piece == kWhole) return kWhole;
    const Piece& across = m_pieces[piece];
    if (blocks[across.block]->GetKind() == Block::e_run) return kWhole;
    const TLine& line = LineOf(across, blocks);
    m_spans.clear();
    for (const auto& run : line.runs)
        if (run->box.x2 > Lo(gap) && run->box.x1 < Hi(gap))
            m_spans.emplace_back(run->box.x1, run->box.x2);
    std::sort(m_spans.begin(), m_spans.end());
    const double space = Rows::kCellSpace * across.GetHeight();
    double covered = Lo(gap);
    for (const auto& [x1, x2] : m_spans) {
        if (x1 - covered >= space) return piece;
        covered = std::max(covered, x2);
    }
    return Hi(gap) - covered >= space ? piece : kWhole;
}

bool RowJoin::ShowsLetters(const Piece& piece, const std::vector<std::unique_ptr<Block>>& blocks) {
    const Block& b = *blocks[piece.block];
    return b.GetKind() == Block::e_run ? AnyUnit(static_cast<const TRun&>(b), IsLetterUnit)
                                       : AnyUnit(LineOf(piece, blocks), IsLetterUnit);
}

char16_t RowJoin::FirstShownUnit(const Piece& piece,
                                 const std::vector<std::unique_ptr<Block>>& blocks) {
    char16_t first = 0;
    auto take = [&](char16_t u) { return IsShownUnit(u) && (first = u, true); };
    const Block& b = *blocks[piece.block];
    if (b.GetKind() == Block::e_run)
        AnyUnit(static_cast<const TRun&>(b), take);
    else
        AnyUnit(LineOf(piece, blocks), take);
    return first;
}

const TRun& RowJoin::LastRun(const Piece& piece,
                             const std::vector<std::unique_ptr<Block>>& blocks) {
    const Block& b = *blocks[piece.block];
    return b.GetKind() == Block::e_run ? static_cast<const TRun&>(b)
                                       : *LineOf(piece, blocks).runs.back();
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

bool RowJoin::IsRunningText(const Piece& piece) {
    return piece.GetBox().x2 - piece.GetBox().x1 >= Rows::kRunningTextWidth * piece.GetHeight();
}

// How far from the row of `gap` the next row of a listing may stand, baseline to baseline.
double RowJoin::RowReach(const Gap& gap) const {
    return Rows::kMaxRowStep *
           std::max(m_pieces[gap.left].GetHeight(), m_pieces[gap.right].GetHeight());
}

// The passes measure and the judge (JudgeCellGap) decides. Evidence that counts the judge's
// answers is measured once they are in, and the judge is asked again: the ends of stacks
// look at the rows of cells its first answers made, whole paragraphs count the lines its
// answers put in rows, and wrapped rows look at its answers on their row and below.
bool RowJoin::Join(std::vector<std::unique_ptr<Block>>& blocks) {
    CollectPieces(blocks);
    FormRows();
    if (m_gaps.empty()) return false;
    FillGaps();
    MarkOutOfStep(blocks);
    LinkGaps(blocks);
    BuildStacks(blocks);
    CountRunsOn();
    FindTextBeside(blocks);
    FindTitledBlocks(blocks);
    AskAll();
    FindShutStacks();
    AskAll();
    FindWholeParagraphs(blocks);
    AskAll();
    FindWrappedRows();
    FindBands(blocks);
    const bool listed = FindListColumns();
    FindFramedRows(blocks);
    const bool grouped = GroupRows();
    const bool joined = grouped || listed || !m_bands.empty();
    if (!joined) return false;
    // The rebuilding needs the rows, pieces, bands and columns only. On a page of very many
    // pieces the records of the gaps and of what faces them go back first: the rebuilt
    // lists of blocks take their room.
    if (m_pieces.size() > kKeptPieces) ReleaseMeasures();
    Rebuild(blocks);
    return true;
}

void RowJoin::ReleaseMeasures() {
    // (Assigning {} would keep the storage.)
    const auto release = [](auto& records) { std::decay_t<decltype(records)>().swap(records); };
    release(m_gaps);
    release(m_marks);
    release(m_stacks);
    release(m_stack_of);
    release(m_verdicts);
    release(m_paired);
    release(m_carriers);
    release(m_spans);
    release(m_framed);
    release(m_facing);
    release(m_in_rows);
    release(m_in_row);
}

// Asks the line judge about the gaps of rows that lines of prose frame: a row whose every gap
// the prose line just above or just below runs across, both within a paragraph's step. Such
// a row is a line of that prose whose words stand far apart (justified, or drawn in pieces);
// its gaps of cells, if any, stay as they are. A row of lines of prose alone is no such
// line: it is columns side by side, and a line joined across their gutter may frame it.
void RowJoin::FindFramedRows(const std::vector<std::unique_ptr<Block>>& blocks) {
    m_framed.assign(m_gaps.size(), 0);
    for (uint32_t r = 1; r + 1 < m_rows.size(); ++r) {
        const Row& row = m_rows[r];
        if (row.first_gap == row.end_gap ||
            m_rows[r - 1].baseline - row.baseline > Rows::kFrameStep * row.height ||
            row.baseline - m_rows[r + 1].baseline > Rows::kFrameStep * row.height)
            continue;
        // Lines of prose side by side are columns, whatever joined the lines around them.
        bool framed = false;
        for (uint32_t k = row.first; k < row.end && !framed; ++k)
            framed = !IsProse(m_pieces[m_order[k]], blocks);
        for (uint32_t g = row.first_gap; g < row.end_gap && framed; ++g)
            framed = RunsAcross(r - 1, m_gaps[g], blocks) || RunsAcross(r + 1, m_gaps[g], blocks);
        if (!framed) continue;
        for (uint32_t g = row.first_gap; g < row.end_gap; ++g)
            m_framed[g] =
                !m_verdicts[g].cells &&
                JudgeSameLine(LineEvidence::OfFramed(LastRun(m_pieces[m_gaps[g].left], blocks),
                                                     FirstRun(m_pieces[m_gaps[g].right], blocks)))
                    .same;
    }
}

// True when row `r` is one line of prose that runs across `gap`.
bool RowJoin::RunsAcross(uint32_t r, const Gap& gap,
                         const std::vector<std::unique_ptr<Block>>& blocks) const {
    const Row& row = m_rows[r];
    if (row.end - row.first != 1) return false;
    const Piece& piece = m_pieces[m_order[row.first]];
    return piece.GetBox().x1 <= Lo(gap) && piece.GetBox().x2 >= Hi(gap) && IsProse(piece, blocks);
}

// Gives each piece the piece that heads its row of cells (the rows of bands too: Rebuild
// passes over them and takes their pieces cell by cell); true when a gap parts cells or
// joins a line of prose framed by its neighbours.
bool RowJoin::GroupRows() {
    bool joined = false;
    for (const Row& row : m_rows) {
        uint32_t g = row.first_gap;
        uint32_t head = m_order[row.first];
        for (uint32_t k = row.first; k < row.end; ++k) {
            const uint32_t p = m_order[k];
            if (g < row.end_gap && m_gaps[g].right == p) {
                const bool on = m_verdicts[g].cells || m_framed[g];
                if (!on) head = p;
                joined |= on;
                ++g;
            }
            m_pieces[p].group = head;
        }
    }
    return joined;
}

} // namespace plx::PDF
