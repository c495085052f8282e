#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plx::PDF {

// The candidate list of one merging pass over a layout's blocks (duplicate removal, line
// joining, paragraph joining), indexed by position so that a visited block is offered only
// to the candidates within its horizontal reach.
//
// The passes visit the blocks in list order and offer each to the earlier candidates,
// latest first, dropping on the way every candidate whose limit lies above the visited
// block's top. Walked in full, a row of n blocks that never join costs n^2 offers. Here a
// candidate has a reach, an interval of x (a later block whose own reach does not meet it
// can neither join nor repeat it), and a limit; Collect gives the candidates whose reach
// meets a block's, latest first, and DropAbove drops in bulk what the walk would have
// dropped. The answers are those of the full walk as long as the reaches are wide enough
// (a wider reach only costs offers) and the caller tests the limit of each collected
// candidate before it offers the block, as the walk does.
//
// A reach with an end that is not a finite number meets every other reach, and a limit that
// is not a number is never above a top: the walk's comparisons say the same of them.
//
// Positions are those of the block list when the pass began (at most `positions` of them);
// a candidate is put at most once at a position but may be replaced there (a joined block
// takes the place of the candidate it joined).
class CandidateIndex {
public:
    struct Reach {
        double lo = 0, hi = 0;

        // The extent from x1 to x2 (in either order) widened by `by` on both sides, and a
        // little more, so that the rounding of the tests it stands for never leaves a
        // matching pair outside it; wild when a number is not finite.
        static Reach Around(double x1, double x2, double by);
        // The start of a hull; wild until something is added to it.
        static Reach Empty();
        // The smallest reach covering both; wild when a bound of either is not a number.
        static Reach Hull(const Reach& a, const Reach& b);
        // Not an interval of numbers: it meets every reach.
        bool IsWild() const;
    };

    // The reach of the block at each position, which the caller sets before Reset: they are
    // kept here only (a page holds up to a million blocks).
    std::vector<Reach>& GetReaches() { return m_reach; }
    // Starts a pass without candidates on the reaches set.
    void Reset();

    // Makes the block at `at` a candidate with its reach and `limit`.
    void Put(size_t at, double limit);
    // The candidate at `at` now also holds the block of position `from` (which never was a
    // candidate): its reach grows to cover the other's, and its limit becomes `limit`.
    void Merge(size_t at, size_t from, double limit);
    void Remove(size_t at);
    bool Contains(size_t at) const { return at < m_live.size() && m_live[at]; }

    // The candidates whose reach meets the reach of the block at `at`, the latest position
    // first, into `out`: the latest Passes::kMostCandidates of them (Rules/Thresholds.h), those
    // the walk would offer it first.
    void Collect(size_t at, std::vector<size_t>& out) const;
    // Drops the candidates at `from` and after whose limit is above `top`.
    void DropAbove(size_t from, double top);

private:
    // Positions and slots are kept in 32 bits (a page's blocks are far fewer), which halves
    // the index's lists of them.
    using Index = uint32_t;
    static constexpr Index kNone = UINT32_MAX;

    void Place(size_t at, Index slot);
    void Unplace(size_t at);
    void SetHi(size_t slot, double hi);
    void SetLimit(size_t at, double limit);
    void CollectSlots(size_t node, size_t lo, size_t hi, size_t end, double from,
                      std::vector<size_t>& out) const;
    // Collect where more than Passes::kMostCandidates candidates meet `reach`, or for a block of
    // no finite place (a reach from -inf to inf): the latest ones, found by position.
    void CollectLatest(const Reach& reach, std::vector<size_t>& out) const;
    void DropLimits(size_t node, size_t lo, size_t hi, size_t from, double top);

    // Per position: the reach (a candidate's grows as it merges), whether it is wild,
    // whether the position holds a candidate, the slot of its own reach and the slot its
    // candidate sits in.
    std::vector<Reach> m_reach;
    std::vector<char> m_wild_reach, m_live;
    std::vector<Index> m_home_slot, m_slot;
    // The candidates with wild reaches, met by every block.
    std::vector<Index> m_wild;
    // Slots: the finite reaches of the pass sorted by their lower end, the candidate in each
    // (a candidate sits in the slot of its lower end), and a tree over the slots holding the
    // largest upper end of the candidates below each node.
    std::vector<double> m_slot_lo;
    std::vector<Index> m_in_slot;
    std::vector<double> m_max_hi;
    size_t m_slot_leaves = 1;
    // A tree over the positions holding the largest limit of the candidates below each node.
    std::vector<double> m_max_limit;
    size_t m_limit_leaves = 1;
};

} // namespace plx::PDF
