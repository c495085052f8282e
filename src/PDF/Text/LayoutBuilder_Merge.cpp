// Sorting a layout's blocks top down and merging them into lines and paragraphs.
#include "PDF/Text/LayoutBuilder.h"

#include <algorithm>
#include <cmath>

#include "PDF/Text/ProcessingFlags.h"
#include "PDF/Text/TPara.h"
#include "PDF/Text/Rules/Thresholds.h"

namespace plx::PDF {

namespace {

// The merging passes and the row joining keep their storage for the next page, as long as
// the page had at most this many blocks (ordinary pages hold a few thousand).
constexpr size_t kKeptScratchBlocks = size_t(1) << 16;
using Reach = CandidateIndex::Reach;

template <class F> void ForEachRun(const Block& block, F&& f) {
    switch (block.GetKind()) {
    case Block::e_run:
        f(static_cast<const TRun&>(block));
        break;
    case Block::e_line:
        for (const auto& run : static_cast<const TLine&>(block).runs) f(*run);
        break;
    case Block::e_para:
        for (const auto& line : static_cast<const TPara&>(block).lines)
            for (const auto& run : line->runs) f(*run);
        break;
    }
}

// Two runs join on a line only when their gap is below 0.03 of a height or 1.5 mean
// character widths of either (JudgeSameLine), so a block reaches as far from each of its
// runs.
Reach LineReach(const Block& block) {
    Reach reach = Reach::Empty();
    ForEachRun(block, [&](const TRun& run) {
        const double by = std::max(Lines::kReachWidths * run.GetMeanCharWidth(),
                                   Lines::kTouchingHeights * std::fabs(run.height));
        reach = Reach::Hull(reach, Reach::Around(run.box.x1, run.box.x2, by));
    });
    return reach;
}

// A line continues a paragraph only where it overlaps the paragraph's first or last line
// horizontally (JudgeNextLine).
Reach ParagraphReach(const Block& block) {
    if (block.GetKind() != Block::e_para) return Reach::Around(block.box.x1, block.box.x2, 0);
    Reach reach = Reach::Empty();
    for (const auto& line : static_cast<const TPara&>(block).lines)
        reach = Reach::Hull(reach, Reach::Around(line->box.x1, line->box.x2, 0));
    return reach;
}

} // namespace

void LayoutBuilder::SortBlocks(TextLayout& layout) {
    std::stable_sort(layout.blocks.begin(), layout.blocks.end(),
                     [](const std::unique_ptr<Block>& a, const std::unique_ptr<Block>& b) {
                         if (a->box.y2 != b->box.y2) return a->box.y2 > b->box.y2;
                         return a->box.x1 < b->box.x1;
                     });
}

void LayoutBuilder::OrderLines(TextLayout& layout) {
    if (layout.blocks.empty()) return;
    SortBlocks(layout);
    if (!Given(layout.flags, e_no_dup_remove)) RemoveDuplicates(layout);
    for (int pass = 0; pass < Passes::kMaxLinePasses; ++pass) {
        const size_t before = layout.blocks.size();
        JoinPass(layout, false);
        if (layout.blocks.size() == before) break;
    }
    // The row joining takes about as much storage again as the passes before it, in
    // proportion to the blocks: on a page of very many, theirs goes back before it starts
    // and its own when it is done, so that no two are held at once.
    if (m_candidates.GetReaches().capacity() > kKeptScratchBlocks) m_candidates = CandidateIndex();
    const bool large = layout.blocks.size() > kKeptScratchBlocks;
    if (m_row_join.Join(layout.blocks)) SortBlocks(layout);
    if (large) m_row_join = RowJoin();
    JoinPass(layout, true);
}

// One pass over the blocks in order: each block is offered to the earlier blocks that may
// still reach down to it, the latest first; a block that joins none becomes a candidate.
// Only the candidates within its horizontal reach are offered it; the others are dropped
// where the walk over all of them would have dropped them.
bool LayoutBuilder::JoinPass(TextLayout& layout, bool paragraphs) {
    auto& blocks = layout.blocks;
    auto limit_of = [paragraphs](const Block& b) {
        return paragraphs ? b.GetParaLowerLimit() : b.GetLowerLimit();
    };
    std::vector<Reach>& reaches = m_candidates.GetReaches();
    reaches.resize(blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i)
        reaches[i] = paragraphs ? ParagraphReach(*blocks[i]) : LineReach(*blocks[i]);
    m_candidates.Reset();
    bool joined_any = false;
    for (size_t i = 0; i < blocks.size(); ++i) {
        Block* x = blocks[i].get();
        // A joined block may be freed: its top is taken first.
        const double top = x->box.y2;
        size_t joined_at = SIZE_MAX;
        m_candidates.Collect(i, m_met);
        for (size_t y_at : m_met) {
            Block* y = blocks[y_at].get();
            if (limit_of(*y) > top) continue; // dropped below with the others
            Block* result = paragraphs ? y->Join(x) : y->IsJoinable(x);
            if (!result) continue;
            // Both blocks now belong to the result, which takes the earlier one's place.
            (void)blocks[y_at].release();
            (void)blocks[i].release();
            blocks[y_at].reset(result);
            joined_at = y_at;
            joined_any = true;
            break;
        }
        // The walk passed over the candidates after the one that joined, or over all.
        m_candidates.DropAbove(joined_at == SIZE_MAX ? 0 : joined_at + 1, top);
        if (joined_at == SIZE_MAX)
            m_candidates.Put(i, limit_of(*x));
        else
            m_candidates.Merge(joined_at, i, limit_of(*blocks[joined_at]));
    }
    std::erase(blocks, nullptr);
    return joined_any;
}

} // namespace plx::PDF
