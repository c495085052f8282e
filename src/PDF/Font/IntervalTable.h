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
    const std::vector<Interval>& GetIntervals() const { return m_intervals; }

private:
    // Each interval in the order entered fills only the gaps that those before it left.
    // Bounds are 64-bit, so that an interval ending at 0xFFFFFFFF ends the walk.
    std::vector<Interval> Disjoint() const {
        std::map<uint32_t, Interval> pieces;
        for (const Interval& r : m_intervals) {
            uint64_t a = r.low;
            const uint64_t b = r.high;
            while (a <= b) {
                auto next = pieces.upper_bound(static_cast<uint32_t>(a));
                if (next != pieces.begin() && std::prev(next)->second.high >= a) {
                    a = uint64_t(std::prev(next)->second.high) + 1;
                    continue;
                }
                const uint64_t end =
                    next == pieces.end() ? b : std::min<uint64_t>(b, next->first - 1);
                pieces.emplace(
                    static_cast<uint32_t>(a),
                    Interval{static_cast<uint32_t>(a), static_cast<uint32_t>(end), r.value});
                a = end + 1;
            }
        }
        std::vector<Interval> out;
        out.reserve(pieces.size());
        for (const auto& [low, piece] : pieces) out.push_back(piece);
        return out;
    }

    std::vector<Interval> m_intervals;
};

} // namespace plx::PDF::Fnt
