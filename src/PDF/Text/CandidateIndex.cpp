#include "PDF/Text/CandidateIndex.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <numeric>

#include "PDF/Text/Rules/Thresholds.h"

namespace plx::PDF {

namespace {

constexpr double kNothing = -std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Reaches are widened by this share of their size and place.
constexpr double kSlack = 1e-9;

size_t Leaves(size_t count) {
    size_t leaves = 1;
    while (leaves < count) leaves *= 2;
    return leaves;
}

} // namespace

CandidateIndex::Reach CandidateIndex::Reach::Around(double x1, double x2, double by) {
    if (!std::isfinite(x1) || !std::isfinite(x2) || !std::isfinite(by)) return {kNaN, kNaN};
    const double lo = std::min(x1, x2), hi = std::max(x1, x2);
    const double pad = by + kSlack * (std::fabs(lo) + std::fabs(hi) + std::fabs(by));
    return {lo - pad, hi + pad};
}

CandidateIndex::Reach CandidateIndex::Reach::Empty() {
    return {std::numeric_limits<double>::infinity(), kNothing};
}

CandidateIndex::Reach CandidateIndex::Reach::Hull(const Reach& a, const Reach& b) {
    if (std::isnan(a.lo) || std::isnan(a.hi) || std::isnan(b.lo) || std::isnan(b.hi))
        return {kNaN, kNaN};
    return {std::min(a.lo, b.lo), std::max(a.hi, b.hi)};
}

bool CandidateIndex::Reach::IsWild() const {
    return !(lo <= hi);
}

void CandidateIndex::Reset() {
    const size_t n = m_reach.size();
    if (n >= kNone) throw std::bad_alloc();
    m_wild_reach.assign(n, 0);
    m_live.assign(n, 0);
    m_home_slot.assign(n, kNone);
    m_slot.assign(n, kNone);
    m_wild.clear();

    std::vector<Index> order;
    order.reserve(n);
    for (Index at = 0; at < n; ++at) {
        if (!m_reach[at].IsWild())
            order.push_back(at);
        else
            m_wild_reach[at] = 1;
    }
    std::sort(order.begin(), order.end(), [&](Index a, Index b) {
        return m_reach[a].lo < m_reach[b].lo || (m_reach[a].lo == m_reach[b].lo && a < b);
    });
    m_slot_lo.resize(order.size());
    for (Index slot = 0; slot < order.size(); ++slot) {
        m_slot_lo[slot] = m_reach[order[slot]].lo;
        m_home_slot[order[slot]] = slot;
    }
    m_in_slot.assign(order.size(), kNone);
    m_slot_leaves = Leaves(order.size());
    m_max_hi.assign(2 * m_slot_leaves, kNothing);
    m_limit_leaves = Leaves(n);
    m_max_limit.assign(2 * m_limit_leaves, kNothing);
}

void CandidateIndex::Put(size_t at, double limit) {
    m_live[at] = 1;
    Place(at, m_home_slot[at]);
    SetLimit(at, limit);
}

void CandidateIndex::Merge(size_t at, size_t from, double limit) {
    const Index slot = m_slot[at];
    Unplace(at);
    Reach& reach = m_reach[at];
    const Reach& other = m_reach[from];
    if (m_wild_reach[from]) m_wild_reach[at] = 1;
    Index new_slot = kNone;
    if (!m_wild_reach[at]) {
        // The hull's lower end is the lower of the two, and so is its slot.
        new_slot = other.lo < reach.lo ? m_home_slot[from] : slot;
        reach.lo = std::min(reach.lo, other.lo);
        reach.hi = std::max(reach.hi, other.hi);
    }
    Place(at, new_slot);
    SetLimit(at, limit);
}

void CandidateIndex::Remove(size_t at) {
    if (!m_live[at]) return;
    Unplace(at);
    m_live[at] = 0;
    SetLimit(at, kNothing);
}

void CandidateIndex::Place(size_t at, Index slot) {
    if (m_wild_reach[at]) {
        m_slot[at] = kNone;
        m_wild.push_back(static_cast<Index>(at));
        return;
    }
    m_slot[at] = slot;
    m_in_slot[slot] = static_cast<Index>(at);
    SetHi(slot, m_reach[at].hi);
}

void CandidateIndex::Unplace(size_t at) {
    const Index slot = m_slot[at];
    if (slot == kNone) {
        std::erase(m_wild, at);
        return;
    }
    m_in_slot[slot] = kNone;
    SetHi(slot, kNothing);
    m_slot[at] = kNone;
}

void CandidateIndex::SetHi(size_t slot, double hi) {
    size_t node = m_slot_leaves + slot;
    m_max_hi[node] = hi;
    for (node /= 2; node >= 1; node /= 2)
        m_max_hi[node] = std::max(m_max_hi[2 * node], m_max_hi[2 * node + 1]);
}

void CandidateIndex::SetLimit(size_t at, double limit) {
    // A limit that is not a number is above no top: it is never dropped.
    size_t node = m_limit_leaves + at;
    m_max_limit[node] = std::isnan(limit) ? kNothing : limit;
    for (node /= 2; node >= 1; node /= 2)
        m_max_limit[node] = std::max(m_max_limit[2 * node], m_max_limit[2 * node + 1]);
}

void CandidateIndex::Collect(size_t at, std::vector<size_t>& out) const {
    out.clear();
    // A block of no finite place meets every candidate.
    if (m_wild_reach[at]) return CollectLatest({kNothing, -kNothing}, out);
    const Reach& reach = m_reach[at];
    // The slots whose lower end is at most the reach's upper end, and of them those whose
    // upper end is at least its lower end.
    const size_t end = static_cast<size_t>(
        std::upper_bound(m_slot_lo.begin(), m_slot_lo.end(), reach.hi) - m_slot_lo.begin());
    CollectSlots(1, 0, m_slot_leaves, end, reach.lo, out);
    out.insert(out.end(), m_wild.begin(), m_wild.end());
    if (out.size() > Passes::kMostCandidates) return CollectLatest(reach, out);
    std::sort(out.begin(), out.end(), std::greater<>());
}

void CandidateIndex::CollectLatest(const Reach& reach, std::vector<size_t>& out) const {
    out.clear();
    // The same test as the slots' (a lower end at most the reach's upper end, an upper end
    // at least its lower end), position by position from the latest. Where many blocks lie
    // at one place most positions hold no candidate any more: those are passed over eight
    // at a time.
    const char* live = m_live.data();
    for (size_t p = m_live.size(); p > 0 && out.size() < Passes::kMostCandidates;) {
        uint64_t eight;
        while (p >= 8 && (std::memcpy(&eight, live + p - 8, 8), eight == 0)) p -= 8;
        if (p == 0) break;
        if (!live[--p]) continue;
        const Reach& other = m_reach[p];
        if (m_wild_reach[p] || (other.lo <= reach.hi && other.hi >= reach.lo)) out.push_back(p);
    }
}

void CandidateIndex::CollectSlots(size_t node, size_t lo, size_t hi, size_t end, double from,
                                  std::vector<size_t>& out) const {
    // Past Passes::kMostCandidates, CollectLatest takes over: one more tells that it must.
    if (lo >= end || !(m_max_hi[node] >= from) || out.size() > Passes::kMostCandidates) return;
    if (hi - lo == 1) {
        out.push_back(m_in_slot[lo]);
        return;
    }
    const size_t mid = lo + (hi - lo) / 2;
    CollectSlots(2 * node, lo, mid, end, from, out);
    CollectSlots(2 * node + 1, mid, hi, end, from, out);
}

void CandidateIndex::DropAbove(size_t from, double top) {
    DropLimits(1, 0, m_limit_leaves, from, top);
}

void CandidateIndex::DropLimits(size_t node, size_t lo, size_t hi, size_t from, double top) {
    if (hi <= from || !(m_max_limit[node] > top)) return;
    if (hi - lo == 1) {
        Remove(lo);
        return;
    }
    const size_t mid = lo + (hi - lo) / 2;
    DropLimits(2 * node, lo, mid, from, top);
    DropLimits(2 * node + 1, mid, hi, from, top);
}

} // namespace plx::PDF
