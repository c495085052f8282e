// Cutting a layout's blocks into flows in reading order: a flow starts at the top-left
// block and follows its column down, going back up to earlier blocks of the flow when the
// column ends.
#include "PDF/Text/LayoutBuilder.h"

#include <algorithm>
#include <cmath>

namespace plx::PDF {

namespace {

constexpr double kUnlimited = 1e200;
// A flow goes on to a block at most this many heights below its last one.
constexpr double kMaxFlowStep = 4.0;
// Blocks far to the right of a flow's first block do not narrow its column.
constexpr double kRightReach = 5.0;

struct ColumnRange {
    double lo = -kUnlimited, hi = kUnlimited;
};

double VerticalSeparation(const Block& a, const Block& b) {
    return std::max(a.box.y1, b.box.y1) - std::min(a.box.y2, b.box.y2);
}

// The remaining blocks of a layout in sorted order; taking one leaves a hole that the scans
// pass over.
class BlockPool {
public:
    explicit BlockPool(std::vector<std::unique_ptr<Block>>& blocks) : m_blocks(blocks) {}

    bool Empty() const { return m_first == m_blocks.size(); }
    size_t First() const { return m_first; }
    size_t End() const { return m_blocks.size(); }
    // The next remaining position after `at`.
    size_t Next(size_t at) const {
        do ++at;
        while (at < m_blocks.size() && !m_blocks[at]);
        return at;
    }
    const Block& At(size_t at) const { return *m_blocks[at]; }
    std::unique_ptr<Block> Take(size_t at) {
        std::unique_ptr<Block> taken = std::move(m_blocks[at]);
        while (m_first < m_blocks.size() && !m_blocks[m_first]) ++m_first;
        return taken;
    }

private:
    std::vector<std::unique_ptr<Block>>& m_blocks;
    size_t m_first = 0;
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
    for (size_t at = pool.Next(start); at < pool.End(); at = pool.Next(at)) {
        const Block& b = pool.At(at);
        if (VerticalSeparation(row, b) > 0) break;
        const Block& cur = pool.At(p);
        if (cur.box.x1 >= b.box.x2) {
            p = at;
            continue;
        }
        if (b.box.x1 >= cur.box.x2) continue;
        const double t = std::min(0.3 * b.height, 0.3 * cur.height);
        const double dy = b.box.y1 - cur.box.y1;
        if (std::fabs(dy) > t && std::fabs(b.box.x2 - cur.box.x2) > t && dy < 0 &&
            b.box.y2 >= cur.box.y2 - t)
            p = at;
    }
    return p;
}

size_t FindFirstBlock(const BlockPool& pool) { return PickAmongOverlapping(pool, pool.First()); }

size_t FindNextBlock(const BlockPool& pool, const Block& ref, const ColumnRange& range) {
    for (size_t at = pool.First(); at < pool.End(); at = pool.Next(at)) {
        const Block& b = pool.At(at);
        if (ref.box.y1 > kMaxFlowStep * ref.height + b.box.y2) return pool.End();
        if (b.box.y1 < ref.box.y2 && b.box.x1 >= range.lo && b.box.x2 <= range.hi)
            return PickAmongOverlapping(pool, at);
    }
    return pool.End();
}

ColumnRange GetColumnRange(const BlockPool& pool, const Block& a, bool limit_right) {
    ColumnRange range;
    for (size_t at = pool.First(); at < pool.End(); at = pool.Next(at)) {
        const Block& b = pool.At(at);
        if (&b == &a) continue;
        if (a.box.y1 > b.box.y2) break;
        if (VerticalSeparation(a, b) > 0) continue;
        if (limit_right && b.box.x1 > a.box.x2 + kRightReach * a.height) continue;
        if (a.box.x1 > b.box.x1) range.lo = std::max(range.lo, std::min(b.box.x2, a.box.x1));
        if (b.box.x2 > a.box.x2) range.hi = std::min(range.hi, std::max(b.box.x1, a.box.x2));
    }
    return range;
}

} // namespace

FlowChain LayoutBuilder::BuildFlows(TextLayout& layout) {
    FlowChain chain;
    SortBlocks(layout);
    BlockPool pool(layout.blocks);
    std::vector<std::pair<const Block*, ColumnRange>> stack;
    while (!pool.Empty()) {
        const size_t first = FindFirstBlock(pool);
        const ColumnRange first_range = GetColumnRange(pool, pool.At(first), true);
        TextFlow& flow = chain.emplace_back();
        flow.AddBlock(pool.Take(first));
        stack.emplace_back(flow.blocks.back().get(), first_range);
        while (!stack.empty()) {
            const size_t next = FindNextBlock(pool, *stack.back().first, stack.back().second);
            if (next == pool.End()) {
                stack.pop_back();
                continue;
            }
            const ColumnRange range = GetColumnRange(pool, pool.At(next), false);
            flow.AddBlock(pool.Take(next));
            stack.emplace_back(flow.blocks.back().get(), range);
        }
    }
    layout.blocks.clear();
    return chain;
}

} // namespace plx::PDF
