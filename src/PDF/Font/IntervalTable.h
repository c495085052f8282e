#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <vector>

namespace plx::PDF::Fnt {

// A table from intervals of 32-bit keys (codes, CIDs) to values, where the interval entered
// first wins wherever intervals overlap. Filled once (Add, then Finish) and read-only
// afterwards: a sorted flat array of disjoint intervals, so that an interval costs one
// entry however many keys it spans and a lookup is one binary search.
template <class T> class IntervalTable {
public:
    struct Interval {
        uint32_t low;
        uint32_t high;
        T value;

        bool operator==(const Interval&) const = default;
    };

    // An interval whose low end is above its high end holds no key and is dropped.
    void Add(uint32_t low, uint32_t high, const T& value) {
        if (low <= high) m_intervals.push_back({low, high, value});
    }

    // Sorts the intervals and cuts away what earlier intervals already cover.
    void Finish() {
        std::vector<Interval> sorted(m_intervals);
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const Interval& a, const Interval& b) { return a.low < b.low; });
        bool overlap = false;
        for (size_t i = 1; i < sorted.size() && !overlap; ++i) {
            overlap = sorted[i].low <= sorted[i - 1].high;
        }
        if (overlap) sorted = Disjoint();
        sorted.shrink_to_fit();
        m_intervals = std::move(sorted);
    }

    // Takes intervals that a Finish made before (sorted, disjoint) as the finished table.
    void AssignFinished(std::vector<Interval> intervals) { m_intervals = std::move(intervals); }

    // The interval holding `key`, or null.
    const Interval* Find(uint32_t key) const {
        auto it = std::upper_bound(m_intervals.begin(), m_intervals.end(), key,
                                   [](uint32_t k, const Interval& i) { return k < i.low; });
        if (it == m_intervals.begin()) return nullptr;
        --it;
        return key <= it->high ? &*it : nullptr;
    }

    bool IsEmpty() const { return m_intervals.empty(); }
    size_t Size() const { return m_intervals.size(); }
    // The memory its intervals take.
    size_t GetHeldBytes() const { return m_intervals.capacity() * sizeof(Interval); }
    const std::vector<Interval>& GetIntervals() const { return m_intervals; }
    bool operator==(const IntervalTable&) const = default;

private:
    // Each interval in the order entered fills only the gaps that those before it left. The
    // gaps are kept by their low ends: an interval visits only the gaps it meets, and each
    // gap it covers goes, so that overlapping intervals cost n log n, not n squared.
    std::vector<Interval> Disjoint() const {
        std::map<uint64_t, uint64_t> gaps{{0, 0xFFFFFFFFull}};
        std::vector<Interval> out;
        for (const Interval& r : m_intervals) {
            const uint64_t a = r.low;
            const uint64_t b = r.high;
            auto it = gaps.upper_bound(a);
            if (it != gaps.begin() && std::prev(it)->second >= a) --it;
            while (it != gaps.end() && it->first <= b) {
                const uint64_t gap_low = it->first;
                const uint64_t gap_high = it->second;
                const uint64_t low = std::max(gap_low, a);
                const uint64_t high = std::min(gap_high, b);
                out.push_back(
                    Interval{static_cast<uint32_t>(low), static_cast<uint32_t>(high), r.value});
                it = gaps.erase(it);
                if (gap_low < low) gaps.emplace(gap_low, low - 1);
                if (high < gap_high) {
                    gaps.emplace(high + 1, gap_high);
                    break;
                }
            }
        }
        std::sort(out.begin(), out.end(),
                  [](const Interval& x, const Interval& y) { return x.low < y.low; });
        return out;
    }

    std::vector<Interval> m_intervals;
};

} // namespace plx::PDF::Fnt
