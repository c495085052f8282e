#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace plx {

// One background thread of a task queue. The queue owns its workers; a worker owns its
// thread. The thread sleeps on the wake condition while idle (listed in the queue's
// idle-workers queue) and, once woken, runs the queue's tasks until none is waiting or the
// worker or the queue is stopping.
//
// The worker's lock is held by its thread at all times except while it sleeps, so a
// wake-up that comes between listing itself as idle and sleeping is never lost; the sleep
// also tests a woken flag, so the thread never runs on a spurious wake-up while it is still
// listed as idle.
template <class Queue> class Worker {
public:
    // Starts the thread and returns once it runs and has listed itself as idle. Raises
    // std::system_error when no thread can be started.
    Worker(Queue& queue, uint32_t index);
    // StopAndJoin.
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Wakes an idle worker so that it looks for tasks.
    void Wake();
    // Sets the stop flag, wakes the thread and waits for it to end (after the task it may be
    // running). Safe to call again; must not be called from the worker's own thread.
    void StopAndJoin();

    uint32_t GetIndex() const { return m_index; }

private:
    static void ThreadMain(Worker* worker, Queue* queue);
    // Runs at most one task; false when none was waiting.
    static bool RunTask(Worker& worker, Queue& queue);

    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_wake;
    const uint32_t m_index;
    std::atomic<bool> m_stop{false};
    // Guarded by m_lock.
    bool m_started = false; // the thread function has started (the constructor waits)
    bool m_woken = false;   // a Wake since the worker last went to sleep
};

} // namespace plx
