// Text drawn twice at nearly the same place (fake bold, drop shadows) keeps one copy.
#include "PDF/Text/LayoutBuilder.h"

#include <algorithm>
#include <cmath>

#include "PDF/Rect.h"
#include "PDF/Text/TPara.h"
#include "PDF/Text/Rules/Thresholds.h"

namespace plx::PDF {

namespace {

bool Meets(const Box& run, const Box& area) {
    return !(run.x1 > area.x2 || area.x1 > run.x2 || run.y1 > area.y2 || area.y1 > run.y2);
}

bool AreDuplicateRuns(const TRun& a, const TRun& b) {
    const double h = a.height;
    if (a.glyph_count != b.glyph_count) return false;
    const double along = Copies::kRunOffsetHeights * h, across = Copies::kRunLiftHeights * h;
    if (!(std::fabs(a.box.x1 - b.box.x1) < along && std::fabs(a.box.x2 - b.box.x2) < along &&
          std::fabs(a.box.y1 - b.box.y1) < across && std::fabs(a.box.y2 - b.box.y2) < across))
        return false;
    // The same units in fragments of the same lengths.
    for (uint32_t k = 0; k < static_cast<uint32_t>(a.glyph_count); ++k) {
        const GlyphRecord& ga = a.GetGlyph(k);
        const GlyphRecord& gb = b.GetGlyph(k);
        if (ga.unit != gb.unit || ((ga.flags ^ gb.flags) & GlyphRecord::e_fragment_start))
            return false;
    }
    return true;
}

// The copy that stays, `kept`, takes the later character index of each glyph from the copy
// that goes, `dropped`: the text is drawn last where the later copy was drawn.
void TakeCharIndexes(TRun& kept, const TRun& dropped) {
    for (uint32_t k = 0; k < static_cast<uint32_t>(kept.glyph_count); ++k) {
        GlyphRecord& glyph = kept.GetGlyph(k);
        glyph.char_index = std::max(glyph.char_index, dropped.GetGlyph(k).char_index);
    }
}

// Takes the runs out of `block` (deleted afterwards, the runs in `keep` survive and are
// appended to `out`).
template <class Keep>
void TakeApart(std::unique_ptr<Block> block, Keep&& keep,
               std::vector<std::unique_ptr<Block>>& out) {
    if (block->GetKind() == Block::e_run) {
        if (keep(static_cast<const TRun*>(block.get()))) out.push_back(std::move(block));
        return;
    }
    auto take_line = [&](TLine& line) {
        for (auto& run : line.runs)
            if (keep(run.get())) out.push_back(std::move(run));
    };
    if (block->GetKind() == Block::e_line) {
        take_line(static_cast<TLine&>(*block));
    } else {
        for (auto& line : static_cast<TPara&>(*block).lines) take_line(*line);
    }
}

} // namespace

void LayoutBuilder::CollectRuns(const Block& block, const Box& area, size_t window,
                                std::vector<const TRun*>& out) const {
    out.clear();
    switch (block.GetKind()) {
    case Block::e_run: out.push_back(static_cast<const TRun*>(&block)); break;
    case Block::e_line: {
        const auto& runs = static_cast<const TLine&>(block).runs;
        const size_t from = runs.size() > window ? runs.size() - window : 0;
        for (size_t i = from; i < runs.size(); ++i)
            if (Meets(runs[i]->box, area)) out.push_back(runs[i].get());
        break;
    }
    case Block::e_para:
        for (const auto& line : static_cast<const TPara&>(block).lines)
            for (const auto& run : line->runs)
                if (Meets(run->box, area)) out.push_back(run.get());
        break;
    }
}

bool LayoutBuilder::IsDuplicate(Block& earlier, const Block& later) {
    m_matched.clear();
    Rect overlap;
    if (!overlap.IntersectRect(Rect(earlier.box.x1, earlier.box.y1, earlier.box.x2, earlier.box.y2),
                               Rect(later.box.x1, later.box.y1, later.box.x2, later.box.y2)))
        return false;
    overlap.Normalize();
    const Box area{overlap.x1, overlap.y1, overlap.x2, overlap.y2};
    // While runs arrive one by one (a single later run), only the recent ones of a line can
    // be its twins.
    const size_t window = later.GetKind() == Block::e_run ? Passes::kCopyWindowRuns : SIZE_MAX;
    CollectRuns(earlier, area, window, m_dup_earlier);
    CollectRuns(later, area, SIZE_MAX, m_dup_later);
    if (m_dup_earlier.empty() || m_dup_later.empty()) return false;
    m_dup_hit.assign(m_dup_later.size(), 0);
    for (const TRun* a : m_dup_earlier) {
        for (size_t k = 0; k < m_dup_later.size(); ++k) {
            if (AreDuplicateRuns(*a, *m_dup_later[k])) {
                // `a` is a run of `earlier`, which the caller lets change.
                TakeCharIndexes(const_cast<TRun&>(*a), *m_dup_later[k]);
                m_dup_hit[k] = 1;
                break;
            }
        }
    }
    for (size_t k = 0; k < m_dup_later.size(); ++k)
        if (m_dup_hit[k]) m_matched.push_back(m_dup_later[k]);
    // Sorted, so that the runs of a large block are looked up by halving.
    std::sort(m_matched.begin(), m_matched.end());
    return !m_matched.empty();
}

void LayoutBuilder::RemoveDuplicates(TextLayout& layout) {
    for (int pass = 0; pass < Passes::kMaxCopyPasses; ++pass)
        if (!RemoveDuplicatesPass(layout)) break;
}

bool LayoutBuilder::RemoveDuplicatesPass(TextLayout& layout) {
    auto& blocks = layout.blocks;
    bool removed = false;
    const size_t count = blocks.size();
    // A copy overlaps the original's box (IsDuplicate): the candidates are looked up by
    // their horizontal extent.
    std::vector<CandidateIndex::Reach>& reaches = m_candidates.GetReaches();
    reaches.resize(count);
    for (size_t i = 0; i < count; ++i)
        reaches[i] = CandidateIndex::Reach::Around(blocks[i]->box.x1, blocks[i]->box.x2, 0);
    m_candidates.Reset();
    for (size_t i = 0; i < count; ++i) {
        if (!blocks[i]) continue;
        Block& x = *blocks[i];
        size_t y_at = SIZE_MAX;
        m_candidates.Collect(i, m_met);
        for (size_t at : m_met) {
            Block& y = *blocks[at];
            if (y.box.y1 > x.box.y2) continue; // dropped below with the others
            if (IsDuplicate(y, x)) {
                y_at = at;
                break;
            }
        }
        // The walk passed over the candidates after the twin, or over all.
        m_candidates.DropAbove(y_at == SIZE_MAX ? 0 : y_at + 1, x.box.y2);
        if (y_at == SIZE_MAX) {
            m_candidates.Put(i, x.box.y1);
            continue;
        }
        removed = true;
        // The earlier copy falls apart into its runs, which later passes look at again; of
        // the later copy only the runs that matched nothing survive.
        m_candidates.Remove(y_at);
        std::vector<std::unique_ptr<Block>> moved;
        TakeApart(std::move(blocks[y_at]), [](const TRun*) { return true; }, moved);
        const std::vector<const TRun*> matched = m_matched;
        TakeApart(
            std::move(blocks[i]),
            [&](const TRun* run) {
                return x.GetKind() != Block::e_run &&
                       !std::binary_search(matched.begin(), matched.end(), run);
            },
            moved);
        for (auto& block : moved) blocks.push_back(std::move(block));
    }
    std::erase(blocks, nullptr);
    return removed;
}

} // namespace plx::PDF
