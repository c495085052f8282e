// Cutting a layout's blocks into flows in reading order: a flow starts at the top-left
// block and follows its column down, going back up to earlier blocks of the flow when the
// column ends.
#include "PDF/Text/LayoutBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "PDF/Text/BoxGeometry.h"
#include "PDF/Text/Rules/Thresholds.h"

namespace plx::PDF {

namespace {

constexpr double kUnlimited = 1e200;

struct ColumnRange {
    double lo = -kUnlimited, hi = kUnlimited;
};

double VerticalSeparation(const Block& a, const Block& b) {
    return -VerticalOverlap(a.box, b.box);
}

bool IsFinite(const Block& b) {
    return IsFiniteBox(b.box) && std::isfinite(b.height);
}

// The extremes of the boxes of the remaining blocks below a node of the pool's tree. Blocks
// with a number that is not finite are only counted (`wild`): the scans compare such numbers
// in their own ways, so a node that holds one is always looked into.
struct Extremes {
    static constexpr double kInf = std::numeric_limits<double>::infinity();
    double min_x1 = kInf, max_x1 = -kInf, min_x2 = kInf, max_x2 = -kInf;
    double min_y1 = kInf, max_y1 = -kInf, min_y2 = kInf, max_y2 = -kInf;
    uint32_t remaining = 0, wild = 0;

    void Add(const Extremes& o) {
        min_x1 = std::min(min_x1, o.min_x1);
        max_x1 = std::max(max_x1, o.max_x1);
        min_x2 = std::min(min_x2, o.min_x2);
        max_x2 = std::max(max_x2, o.max_x2);
        min_y1 = std::min(min_y1, o.min_y1);
        max_y1 = std::max(max_y1, o.max_y1);
        min_y2 = std::min(min_y2, o.min_y2);
        max_y2 = std::max(max_y2, o.max_y2);
        remaining += o.remaining;
        wild += o.wild;
    }
    static Extremes Of(const Block& b) {
        Extremes e;
        e.remaining = 1;
        if (!IsFinite(b)) {
            e.wild = 1;
            return e;
        }
        e.min_x1 = e.max_x1 = b.box.x1;
        e.min_x2 = e.max_x2 = b.box.x2;
        e.min_y1 = e.max_y1 = b.box.y1;
        e.min_y2 = e.max_y2 = b.box.y2;
        return e;
    }
};

// The remaining blocks of a layout in sorted order; taking one leaves a hole that the scans
// pass over. The scans walk the blocks in order up to the first that ends or answers them;
// a tree over the positions keeps the extremes of the remaining boxes below each node, so
// that a walk skips the stretches of blocks that, by their extremes, can neither end nor
// answer it. The answers are those of the plain walk: each scan tests every block it stops
// at exactly as the walk does, and rules a stretch out only where no block in it can pass.
class BlockPool {
public:
    explicit BlockPool(std::vector<std::unique_ptr<Block>>& blocks)
        : m_blocks(blocks), m_beside(blocks.size(), 0), m_leaves(1) {
        while (m_leaves < blocks.size()) m_leaves *= 2;
        m_tree.assign(2 * m_leaves, Extremes());
        for (size_t at = 0; at < blocks.size(); ++at)
            m_tree[m_leaves + at] = Extremes::Of(*blocks[at]);
        for (size_t node = m_leaves; node-- > 1;) {
            m_tree[node] = m_tree[2 * node];
            m_tree[node].Add(m_tree[2 * node + 1]);
        }
    }

    bool Empty() const { return m_first == m_blocks.size(); }
    size_t First() const { return m_first; }
    size_t End() const { return m_blocks.size(); }
    const Block& At(size_t at) const { return *m_blocks[at]; }
    std::unique_ptr<Block> Take(size_t at) {
        std::unique_ptr<Block> taken = std::move(m_blocks[at]);
        while (m_first < m_blocks.size() && !m_blocks[m_first]) ++m_first;
        size_t node = m_leaves + at;
        m_tree[node] = Extremes();
        for (node /= 2; node >= 1; node /= 2) {
            m_tree[node] = m_tree[2 * node];
            m_tree[node].Add(m_tree[2 * node + 1]);
        }
        return taken;
    }

    // Flows are numbered from 1 as they start; a block stands beside the flow at hand when a
    // block of it was met with this one wholly to its side (see GetColumnRange).
    void StartFlow() { ++m_flow; }
    void MarkBeside(size_t at) { m_beside[at] = m_flow; }
    bool IsBeside(size_t at) const { return m_beside[at] == m_flow; }

    // The first remaining position from `from` up to `to` whose block `test` accepts,
    // looking only below the nodes whose extremes `may` does not rule out; End() when none.
    template <class May, class Test>
    size_t Find(size_t from, size_t to, const May& may, const Test& test) const {
        const size_t found = FindIn(1, 0, m_leaves, from, std::min(to, End()), may, test);
        return found == kNotFound ? End() : found;
    }

private:
    static constexpr size_t kNotFound = SIZE_MAX;

    template <class May, class Test>
    size_t FindIn(size_t node, size_t lo, size_t hi, size_t from, size_t to, const May& may,
                  const Test& test) const {
        const Extremes& e = m_tree[node];
        if (hi <= from || lo >= to || e.remaining == 0 || (e.wild == 0 && !may(e)))
            return kNotFound;
        if (hi - lo == 1) return test(lo) ? lo : kNotFound;
        const size_t mid = lo + (hi - lo) / 2;
        const size_t found = FindIn(2 * node, lo, mid, from, to, may, test);
        return found != kNotFound ? found : FindIn(2 * node + 1, mid, hi, from, to, may, test);
    }

    std::vector<std::unique_ptr<Block>>& m_blocks;
    std::vector<uint32_t> m_beside; // by position: the last flow it stood beside
    uint32_t m_flow = 0;
    size_t m_first = 0;
    size_t m_leaves;
    std::vector<Extremes> m_tree;
};

// From candidate `start`, the block among those overlapping it vertically that a reader
// meets first: one wholly to its left, or one beside it with the same top that reaches
// clearly lower. Only the blocks of the candidate's own row are looked at: a pick that
// moved on to a tall block must not drag the start down the page to blocks beside that
// one (a page's columns would then be read before the heading rows above them), and a block
// wholly to the right, or starting lower, is met after the pick.
size_t PickAmongOverlapping(const BlockPool& pool, size_t start) {
    const Block& row = pool.At(start);
    size_t p = start;
    for (size_t from = start + 1;;) {
        const Block& cur = pool.At(p);
        auto ends = [&](const Block& b) { return VerticalSeparation(row, b) > 0; };
        auto moves = [&](const Block& b) {
            if (cur.box.x1 >= b.box.x2) return true;
            if (b.box.x1 >= cur.box.x2) return false;
            const double t =
                std::min(Flows::kLevelShare * b.height, Flows::kLevelShare * cur.height);
            const double dy = b.box.y1 - cur.box.y1;
            return std::fabs(dy) > t && std::fabs(b.box.x2 - cur.box.x2) > t && dy < 0 &&
                   b.box.y2 >= cur.box.y2 - t;
        };
        // A block that moves the pick lies left of it, or overlaps it, starts lower and
        // reaches down to within 0.3 of its height (the most that t can be) of its bottom.
        const bool wild = !IsFinite(row) || !IsFinite(cur);
        const double low = cur.box.y2 - Flows::kLevelShare * cur.height;
        auto may = [&](const Extremes& e) {
            return wild || std::max(row.box.y1, e.max_y1) - std::min(row.box.y2, e.min_y2) > 0 ||
                   cur.box.x1 >= e.min_x2 ||
                   (e.min_x1 < cur.box.x2 && e.min_y1 < cur.box.y1 && e.max_y2 >= low);
        };
        const size_t at = pool.Find(from, pool.End(), may, [&](size_t at) {
            return ends(pool.At(at)) || moves(pool.At(at));
        });
        if (at == pool.End() || ends(pool.At(at))) return p;
        p = at;
        from = at + 1;
    }
}

size_t FindFirstBlock(const BlockPool& pool) {
    return PickAmongOverlapping(pool, pool.First());
}

// True when a block not yet read that stands beside the flow stands over block `at`: above
// it, across part of its width. A reader meets the blocks under a neighbouring column after
// that column: the left column of a form's head, its title beside it, does not go on into
// the rows that reach under the title, nor a column into the footnote under its neighbour.
bool StandsUnderUnread(const BlockPool& pool, size_t at) {
    const Block& b = pool.At(at);
    // Blocks sort by their tops, so every block over `at` comes before it.
    const size_t found = pool.Find(
        pool.First(), at,
        [&](const Extremes& e) {
            return e.max_y1 >= b.box.y2 && e.min_x1 < b.box.x2 && e.max_x2 > b.box.x1;
        },
        [&](size_t k) {
            const Block& a = pool.At(k);
            return pool.IsBeside(k) && a.box.y1 >= b.box.y2 && a.box.x1 < b.box.x2 &&
                   a.box.x2 > b.box.x1;
        });
    return found != pool.End();
}

size_t FindNextBlock(const BlockPool& pool, const Block& ref, const ColumnRange& range) {
    const double reach = Flows::kMaxFlowStep * ref.height;
    auto ends = [&](const Block& b) { return ref.box.y1 > reach + b.box.y2; };
    auto fits = [&](const Block& b) {
        return b.box.y1 < ref.box.y2 && b.box.x1 >= range.lo && b.box.x2 <= range.hi;
    };
    const bool wild = !IsFinite(ref) || std::isnan(range.lo) || std::isnan(range.hi);
    auto may = [&](const Extremes& e) {
        return wild || ref.box.y1 > reach + e.min_y2 ||
               (e.min_y1 < ref.box.y2 && e.max_x1 >= range.lo && e.min_x2 <= range.hi);
    };
    const size_t at = pool.Find(pool.First(), pool.End(), may,
                                [&](size_t at) { return ends(pool.At(at)) || fits(pool.At(at)); });
    // The column stops at a block under an unread neighbour: the blocks below it come later.
    if (at == pool.End() || ends(pool.At(at)) || StandsUnderUnread(pool, at)) return pool.End();
    return PickAmongOverlapping(pool, at);
}

ColumnRange GetColumnRange(BlockPool& pool, size_t a_at, bool limit_right) {
    const Block& a = pool.At(a_at);
    const bool wild = !IsFinite(a);
    // The walk ends at the first other block that lies wholly below A.
    const size_t end = pool.Find(
        pool.First(), pool.End(), [&](const Extremes& e) { return wild || a.box.y1 > e.min_y2; },
        [&](size_t at) { return at != a_at && a.box.y1 > pool.At(at).box.y2; });
    ColumnRange range;
    const double right = a.box.x2 + Flows::kRightReach * a.height;
    // Only blocks that overlap A vertically, are not passed over on the right and would
    // move an end of the range are visited; the range does not depend on their order.
    auto may = [&](const Extremes& e) {
        if (wild) return true;
        if (std::max(a.box.y1, e.min_y1) - std::min(a.box.y2, e.max_y2) > 0) return false;
        if (limit_right && e.min_x1 > right) return false;
        return (e.min_x1 < a.box.x1 && std::min(e.max_x2, a.box.x1) > range.lo) ||
               (e.max_x2 > a.box.x2 && std::max(e.min_x1, a.box.x2) < range.hi);
    };
    pool.Find(pool.First(), end, may, [&](size_t at) {
        const Block& b = pool.At(at);
        if (at == a_at || VerticalSeparation(a, b) > 0) return false;
        if (limit_right && b.box.x1 > a.box.x2 + Flows::kRightReach * a.height) return false;
        if (a.box.x1 > b.box.x1) range.lo = std::max(range.lo, std::min(b.box.x2, a.box.x1));
        if (b.box.x2 > a.box.x2) range.hi = std::min(range.hi, std::max(b.box.x1, a.box.x2));
        if (b.box.x2 <= a.box.x1 || b.box.x1 >= a.box.x2) pool.MarkBeside(at);
        return false;
    });
    return range;
}

} // namespace

FlowChain LayoutBuilder::BuildFlows(TextLayout& layout) {
    FlowChain chain;
    SortBlocks(layout);
    BlockPool pool(layout.blocks);
    std::vector<std::pair<const Block*, ColumnRange>> stack;
    while (!pool.Empty()) {
        pool.StartFlow();
        const size_t first = FindFirstBlock(pool);
        const ColumnRange first_range = GetColumnRange(pool, first, true);
        TextFlow& flow = chain.emplace_back();
        flow.AddBlock(pool.Take(first));
        stack.emplace_back(flow.blocks.back().get(), first_range);
        while (!stack.empty()) {
            const size_t next = FindNextBlock(pool, *stack.back().first, stack.back().second);
            if (next == pool.End()) {
                stack.pop_back();
                continue;
            }
            const ColumnRange range = GetColumnRange(pool, next, false);
            flow.AddBlock(pool.Take(next));
            stack.emplace_back(flow.blocks.back().get(), range);
        }
    }
    layout.blocks.clear();
    return chain;
}

} // namespace plx::PDF
