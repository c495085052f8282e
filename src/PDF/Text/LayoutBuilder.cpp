/*
 * Gathers the runs of a page, as they arrive, into a pending group of blocks, and files each
 * finished group in a layout picked by text angle. A new run is tested against the group's last
 * block only, and a change of angle closes the group at once. The running mean height and spacing
 * in the members describe the pending group and feed the next-line test. Reset comes before a
 * page's runs; FinishPage closes the last group, then orders each layout and chains their flows in
 * the order the layouts were made.
 */
#include "PDF/Text/LayoutBuilder.h"

#include <algorithm>
#include <cmath>

#include "PDF/Text/TPara.h"
#include "PDF/Text/ProcessingFlags.h"
#include "PDF/Text/Rules/LineJudge.h"
#include "PDF/Text/Rules/ParagraphJudge.h"

namespace plx::PDF {

void LayoutBuilder::Reset(uint32_t inverted_flags, bool mirror) {
    m_flags = inverted_flags;
    m_mirror = mirror;
    m_layouts.clear();
    // The slots point into m_layouts, so both are emptied together; LayoutFor would take a stale
    // slot for a live layout.
    m_slots.fill(nullptr);
    m_prev_angle = 0;
    m_next_order = kFirstOrder;
    m_group.clear();
    m_mean_height = 0;
    m_mean_spacing = 0;
    m_keep_last = false;
}

TextLayout& LayoutBuilder::LayoutFor(uint8_t angle_code) {
    // A reference to the slot, so that the layout made below is remembered for later runs of the
    // same angle.
    TextLayout*& slot = m_slots[angle_code % m_slots.size()];
    if (!slot) {
        m_layouts.push_back(std::make_unique<TextLayout>(m_flags));
        slot = m_layouts.back().get();
    }
    return *slot;
}

void LayoutBuilder::AddRunToGroup(std::unique_ptr<TRun> run, uint8_t angle_code,
                                  double tj_adjustment) {
    if (!run) return;
    LayoutFor(angle_code);
    // The number is used up only when the run is kept: a dropped duplicate returns before the
    // increment, and the next run gets the same one.
    run->order = m_next_order;
    if (m_next_order == kFirstOrder || m_group.empty()) {
        m_group.push_back(std::move(run));
        m_keep_last = false;
    } else {
        if (m_prev_angle == angle_code) {
            if (!Given(m_flags, e_no_dup_remove) &&
                IsDuplicate(*m_group.back(), *run))
                return; // drawn twice: the run goes, nothing else changes
            if (TryJoinGroup(run, tj_adjustment)) {
                ++m_next_order;
                m_prev_angle = angle_code;
                return;
            }
        }
        // The group ends; a last line that the new run follows too closely starts the next
        // group with it.
        std::unique_ptr<Block> kept;
        if (m_keep_last) {
            // When the kept block was the only one, the group is now empty and FlushPending does
            // nothing.
            kept = std::move(m_group.back());
            m_group.pop_back();
        }
        // Must run before m_prev_angle changes below, since the old group is filed under that
        // angle.
        FlushPending();
        if (kept) m_group.push_back(std::move(kept));
        m_keep_last = false;
        m_group.push_back(std::move(run));
    }
    // Every path to this point has pushed the run last, so the cast holds even when a kept line
    // stands before it.
    const TRun& added = static_cast<const TRun&>(*m_group.back());
    m_mean_height = added.height;
    m_mean_spacing = 0;
    ++m_next_order;
    m_prev_angle = angle_code;
}

// Joins `run` to the group's last block (same line) or stacks it below (next line); false,
// with the run left to the caller, when it does neither.
bool LayoutBuilder::TryJoinGroup(std::unique_ptr<TRun>& run, double tj_adjustment) {
    Block& last = *m_group.back();
    const auto same_line = [&](const TRun& end, const TRun& body) {
        return JudgeSameLine(
            LineEvidence::OfDrawnNext(end, *run, tj_adjustment, m_mirror).OnBodies(body, *run));
    };
    if (last.GetKind() == Block::e_run) {
        const auto& alone = static_cast<const TRun&>(last);
        const LineVerdict verdict = same_line(alone, alone);
        if (verdict.same) {
            // The run leaves the deque before the pop, which would otherwise destroy it.
            std::unique_ptr<TRun> earlier(static_cast<TRun*>(m_group.back().release()));
            m_group.pop_back();
            auto line = std::make_unique<TLine>();
            // A drop cap goes in after the text it starts, which gives the line its place.
            earlier->drop_cap = verdict.rule == LineRule::e_drop_cap;
            if (earlier->drop_cap) line->AddRun(std::move(run));
            line->AddRun(std::move(earlier));
            // Null here if the drop cap case has already moved it into the line.
            if (run) line->AddRun(std::move(run));
            m_mean_height = line->height;
            m_group.push_back(std::move(line));
            return true;
        }
    } else if (last.GetKind() == Block::e_line) {
        auto& line = static_cast<TLine&>(last);
        // A run that starts right of the line's left edge is measured against the last run, any
        // other against the first.
        const bool back = run->box.x1 > line.box.x1;
        if (same_line(back ? *line.runs.back() : *line.runs.front(), line.GetBodyRun(back)).same) {
            line.AddRun(std::move(run));
            m_mean_height = line.height;
            return true;
        }
    } else {
        return false;
    }
    if (!TakesNextLine(*run)) return false;
    m_group.push_back(std::move(run));
    return true;
}

bool LayoutBuilder::TakesNextLine(const TRun& run) {
    const Block& last = *m_group.back();
    const NextLineVerdict verdict =
        JudgeNextLine(NextLineEvidence::OfDrawnNext(last, run, m_mean_height, m_mean_spacing));
    // A line closer than the group's spacing starts a group of its own with the group's last
    // line.
    if (verdict.rule == ParagraphRule::e_closer) m_keep_last = true;
    if (!verdict.next) return false;
    // Counts the blocks before `run` is pushed. With two blocks of mean height 10, a run of height
    // 13 gives (10 * 2 + 13) / 3 = 11.
    const double n = static_cast<double>(m_group.size());
    const double dy = last.box.y1 - run.box.y1;
    if (m_mean_height != run.height) m_mean_height = (m_mean_height * n + run.height) / (n + 1);
    // Zero means that no spacing is known yet, so the first distance is taken whole: bottoms at
    // 700 and 688 give 12.
    m_mean_spacing = m_mean_spacing == 0 ? dy : (m_mean_spacing * n + dy) / (n + 1);
    return true;
}

void LayoutBuilder::FlushPending() {
    if (m_group.empty()) return;
    TextLayout& layout = LayoutFor(m_prev_angle);
    // A lone block is filed as it is, run or line; only two or more make a paragraph.
    if (m_group.size() == 1) {
        layout.blocks.push_back(std::move(m_group.front()));
    } else {
        auto para = std::make_unique<TPara>();
        for (auto& block : m_group) para->AddLine(AsLine(block.release()));
        layout.blocks.push_back(std::move(para));
    }
    m_group.clear();
}

FlowChain LayoutBuilder::FinishPage() {
    FlushPending();
    FlowChain chain;
    for (auto& layout : m_layouts) {
        OrderLines(*layout);
        FlowChain flows = BuildFlows(*layout);
        for (TextFlow& flow : flows) chain.push_back(std::move(flow));
    }
    // The flows have been built by now, so the layouts can go; flags and mirror mode stay as Reset
    // set them.
    m_layouts.clear();
    m_slots.fill(nullptr);
    m_next_order = kFirstOrder;
    return chain;
}

} // namespace plx::PDF
