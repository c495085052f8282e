#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "PDF/Text/TRun.h"

namespace plx::PDF {

// The runs of a line, left to right, owned: one vector that keeps room before its first run.
// Text drawn right to left adds every run at the front; the room makes that cost what adding
// at the end costs (the runs move only when the room is used up, and then it doubles), and
// the runs stay in one block, reached by index without a second lookup.
//
// The slots before the first run are empty; iterators and references are valid until the
// next change.
class RunList {
public:
    using value_type = std::unique_ptr<TRun>;
    using iterator = std::vector<value_type>::iterator;
    using const_iterator = std::vector<value_type>::const_iterator;

    iterator begin() { return m_slots.begin() + static_cast<std::ptrdiff_t>(m_first); }
    iterator end() { return m_slots.end(); }
    const_iterator begin() const { return m_slots.begin() + static_cast<std::ptrdiff_t>(m_first); }
    const_iterator end() const { return m_slots.end(); }
    size_t size() const { return m_slots.size() - m_first; }
    bool empty() const { return m_slots.size() == m_first; }
    value_type& operator[](size_t i) { return m_slots[m_first + i]; }
    const value_type& operator[](size_t i) const { return m_slots[m_first + i]; }
    value_type& front() { return m_slots[m_first]; }
    const value_type& front() const { return m_slots[m_first]; }
    value_type& back() { return m_slots.back(); }
    const value_type& back() const { return m_slots.back(); }

    void push_back(value_type run) {
        // Most lines hold a few runs: one allocation serves them.
        if (m_slots.capacity() == 0) m_slots.reserve(kFirstSlots);
        m_slots.push_back(std::move(run));
    }
    void push_front(value_type run) {
        if (m_first == 0) MakeRoom(1);
        m_slots[--m_first] = std::move(run);
    }
    // Puts `run` before `at`: at the front through the room, elsewhere by moving the runs
    // after it.
    void insert(const_iterator at, value_type run) {
        if (at == begin()) {
            push_front(std::move(run));
            return;
        }
        m_slots.insert(at, std::move(run));
    }
    // Moves the runs of [first, last) in before `at`, which is the front or the end.
    template <class It> void insert(const_iterator at, It first, It last) {
        if (at != begin() || empty()) {
            m_slots.insert(at, first, last);
            return;
        }
        const auto count = static_cast<size_t>(std::distance(first, last));
        if (m_first < count) MakeRoom(count);
        m_first -= count;
        std::move(first, last, begin());
    }
    void pop_back() { m_slots.pop_back(); }
    void clear() {
        m_slots.clear();
        m_first = 0;
    }

private:
    static constexpr size_t kFirstSlots = 8;

    // Room for at least `wanted` runs before the first, and as many as the list holds.
    void MakeRoom(size_t wanted) {
        const size_t room = std::max(wanted, std::max<size_t>(size(), 4));
        std::vector<value_type> slots;
        slots.reserve(room + size());
        slots.resize(room);
        std::move(begin(), end(), std::back_inserter(slots));
        m_slots.swap(slots);
        m_first = room;
    }

    std::vector<value_type> m_slots; // [0, m_first) empty
    size_t m_first = 0;
};

} // namespace plx::PDF
