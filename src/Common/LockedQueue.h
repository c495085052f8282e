#pragma once

#include <cstddef>
#include <mutex>
#include <queue>
#include <utility>

namespace plx {

// A queue that any thread may push to and pop from: a standard queue adaptor (std::queue,
// first in first out, or std::priority_queue, largest first) behind one mutex. Each
// operation holds the lock for itself only, so the lock is never held while the caller
// runs anything else; size() and empty() are snapshots that may be out of date by the
// time the caller acts on them.
template <class Queue> class LockedQueue {
public:
    using value_type = typename Queue::value_type;

    void push(value_type value) {
        std::lock_guard lock(m_lock);
        m_queue.push(std::move(value));
    }
    // Takes the front (or top) element into `out`; false, leaving `out` alone, when empty.
    bool try_pop(value_type& out) {
        std::lock_guard lock(m_lock);
        if (m_queue.empty()) return false;
        out = std::move(Front(m_queue));
        m_queue.pop();
        return true;
    }
    bool empty() const {
        std::lock_guard lock(m_lock);
        return m_queue.empty();
    }
    size_t size() const {
        std::lock_guard lock(m_lock);
        return m_queue.size();
    }
    void clear() {
        std::lock_guard lock(m_lock);
        m_queue = Queue();
    }

private:
    template <class T, class C> static T& Front(std::queue<T, C>& queue) { return queue.front(); }
    template <class T, class C, class L>
    static const T& Front(std::priority_queue<T, C, L>& queue) {
        return queue.top();
    }

    mutable std::mutex m_lock;
    Queue m_queue;
};

} // namespace plx
