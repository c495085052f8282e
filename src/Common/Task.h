#pragma once

#include <atomic>
#include <cstdint>

namespace plx {

template <class Queue> class Worker;
class TaskQueueImpl;

// A unit of background work run by the task queue (TaskQueueImpl). The queue holds a
// shared reference to a posted task until the task finishes, is found cancelled, or the
// queue shuts down; the task is destroyed when the last reference goes.
//
// Run is called on one of the queue's worker threads, never on two at once. It returns
// true to be queued again with the same priority (it may then run on another worker) and
// false when it is finished. An exception derived from std::exception ends the task as if
// Run had returned false; Run must not throw anything else.
class Task {
public:
    Task() = default;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    virtual ~Task();

    virtual bool Run() = 0;

    // Asks the queue to release the task without running it again. A run that has already
    // started finishes normally. Safe from any thread.
    void Cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool IsCancelled() const { return m_cancelled.load(std::memory_order_relaxed); }

    // The index (0 to 3) of the worker that runs the task; meaningful inside Run.
    uint32_t GetWorkerIndex() const { return m_worker_index; }

private:
    friend class Worker<TaskQueueImpl>;

    uint32_t m_worker_index = 0;
    std::atomic<bool> m_cancelled{false};
};

} // namespace plx
