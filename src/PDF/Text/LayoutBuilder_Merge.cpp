// Sorting a layout's blocks top down and merging them into lines and paragraphs.
#include "PDF/Text/LayoutBuilder.h"

#include <algorithm>

#include "PDF/Text/ProcessingFlags.h"

namespace plx::PDF {

namespace {

// Line joining repeats while a pass joins something; each such pass removes at least one
// block, and ordinary pages settle after two or three.
constexpr int kMaxJoinPasses = 16;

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
    for (int pass = 0; pass < kMaxJoinPasses; ++pass) {
        const size_t before = layout.blocks.size();
        JoinPass(layout, false);
        if (layout.blocks.size() == before) break;
    }
    JoinPass(layout, true);
}

// One pass over the blocks in order: each block is offered to the earlier blocks that may
// still reach down to it, the latest first; a block that joins none becomes a candidate.
bool LayoutBuilder::JoinPass(TextLayout& layout, bool paragraphs) {
    auto& blocks = layout.blocks;
    std::vector<size_t> candidates; // the back is the front
    bool joined_any = false;
    for (size_t i = 0; i < blocks.size(); ++i) {
        Block* x = blocks[i].get();
        bool joined = false;
        for (size_t k = candidates.size(); k-- > 0;) {
            const size_t y_at = candidates[k];
            Block* y = blocks[y_at].get();
            const double limit = paragraphs ? y->GetParaLowerLimit() : y->GetLowerLimit();
            if (limit > x->box.y2) {
                candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(k));
                continue;
            }
            Block* result = paragraphs ? y->Join(x) : y->IsJoinable(x);
            if (!result) continue;
            // Both blocks now belong to the result, which takes the earlier one's place.
            (void)blocks[y_at].release();
            (void)blocks[i].release();
            blocks[y_at].reset(result);
            joined = joined_any = true;
            break;
        }
        if (!joined) candidates.push_back(i);
    }
    std::erase(blocks, nullptr);
    return joined_any;
}

} // namespace plx::PDF
