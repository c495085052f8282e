#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "PDF/Text/CandidateIndex.h"
#include "PDF/Text/RowJoin.h"
#include "PDF/Text/TLine.h"
#include "PDF/Text/TextFlow.h"
#include "PDF/Text/TextFrame.h"
#include "PDF/Text/TextLayout.h"

namespace plx::PDF {

// Turns the runs of one page, in drawing order, into flows of lines and paragraphs.
//
// While the page is read, AddRunToGroup drops a run drawn twice, joins it to the line being
// built, stacks it below as the next line of the pending group, or closes the group into the
// layout of its text angle. FinishPage then sorts and merges each layout's blocks (duplicates,
// lines, paragraphs) and cuts them into flows in reading order.
//
// Ownership: runs handed to AddRunToGroup are taken over; the flows of FinishPage own every block.
class LayoutBuilder {
public:
    // The processing flags, complemented (a flag's bit is 0 when it was given).
    explicit LayoutBuilder(uint32_t inverted_flags = ~0u) { Reset(inverted_flags); }
    LayoutBuilder(const LayoutBuilder&) = delete;
    LayoutBuilder& operator=(const LayoutBuilder&) = delete;

    // Forgets everything for a new page; `mirror` for a page read in mirrored mode, where
    // runs drawn over each other still join and runs join only across narrow gaps.
    void Reset(uint32_t inverted_flags, bool mirror = false);

    // Adds a finished run of text angle `angle_code` (0 to 99, see TextFrame) whose element
    // had the TJ position adjustment `tj_adjustment`.
    void AddRunToGroup(std::unique_ptr<TRun> run, uint8_t angle_code, double tj_adjustment);
    // The flows of the page; the builder is empty afterwards.
    FlowChain FinishPage();

    // The decisions, exposed for their tests.
    //
    // True when `later` repeats text of `earlier` at nearly the same place; the runs of
    // `later` that did are kept in m_matched (sorted by address) until the next call.
    // `earlier` is the copy that stays: each glyph of a run that `later` repeats takes the
    // character index of its twin when that is the greater.
    bool IsDuplicate(Block& earlier, const Block& later);
    // Moves the pending group into the layout of its angle.
    void FlushPending();

    // Per layout: sorts the blocks top down, removes duplicates, joins blocks on one line,
    // the cells of rows into lines, and lines into paragraphs.
    void OrderLines(TextLayout& layout);
    static void SortBlocks(TextLayout& layout);
    // Cuts the layout's blocks into flows; the layout is empty afterwards.
    FlowChain BuildFlows(TextLayout& layout);

    bool GetKeepLast() const { return m_keep_last; }
    double GetMeanSpacing() const { return m_mean_spacing; }
    const std::deque<std::unique_ptr<Block>>& GetPending() const { return m_group; }
    const std::vector<std::unique_ptr<TextLayout>>& GetLayouts() const { return m_layouts; }

private:
    TextLayout& LayoutFor(uint8_t angle_code);
    bool TryJoinGroup(std::unique_ptr<TRun>& run, double tj_adjustment);
    // True when `run` is the next line of the pending group (see JudgeNextLine): the group's
    // mean height and line spacing then take it in; a run closer than the group's spacing sets
    // the keep-last flag.
    bool TakesNextLine(const TRun& run);
    void CollectRuns(const Block& block, const Box& area, size_t window,
                     std::vector<const TRun*>& out) const;
    void RemoveDuplicates(TextLayout& layout);
    bool RemoveDuplicatesPass(TextLayout& layout);
    bool JoinPass(TextLayout& layout, bool paragraphs);

    std::vector<std::unique_ptr<TextLayout>> m_layouts;
    // Room for every angle code (see TextFrame), a power of two so that the slot costs a mask.
    std::array<TextLayout*, 128> m_slots{};
    uint8_t m_prev_angle = 0;
    // The place of the next run kept among the page's (TRun::order), from the first's.
    static constexpr uint32_t kFirstOrder = 2;
    uint32_t m_next_order = kFirstOrder;
    std::deque<std::unique_ptr<Block>> m_group;
    double m_mean_height = 0;
    double m_mean_spacing = 0;
    bool m_keep_last = false;
    uint32_t m_flags = ~0u;
    bool m_mirror = false;
    // The candidates of the merging pass under way, with the reaches of its blocks and the
    // candidates a block meets; kept to reuse their storage, but for that of a page of very
    // many blocks (see OrderLines), as is the row joining's.
    CandidateIndex m_candidates;
    std::vector<size_t> m_met;
    RowJoin m_row_join;
    // Scratch of IsDuplicate, kept to reuse its storage.
    std::vector<const TRun*> m_dup_earlier, m_dup_later, m_matched;
    std::vector<char> m_dup_hit;
};

} // namespace plx::PDF
