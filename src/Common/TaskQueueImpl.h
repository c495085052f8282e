#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <oneapi/tbb/concurrent_priority_queue.h>
#include <oneapi/tbb/concurrent_queue.h>
#include <oneapi/tbb/concurrent_vector.h>

namespace plx {

class Task;
template <class Queue> class Worker;

// The library's pool of background threads: one manager thread, started with the first
// task posted, and a worker for each hardware thread (at most kMaxWorkers) that the manager
// starts when it first finds a task waiting. Tasks run by priority, the largest first; equal
// priorities in no fixed order.
//
// Ownership: the queue owns its manager thread, its workers and, through the slot table,
// every queued task. Build it, post tasks from any thread, and end with ShutdownAndDelete
// (or Shutdown, then destruction) from a thread that is not one of the queue's own.
//
// Threads sleep on condition variables and are woken explicitly; nothing polls. Locks are
// taken in the order manager lock, then idle lock or a worker's lock; a worker holds its own
// lock while it runs tasks and may take the idle lock and the lock of an idle worker.
class TaskQueueImpl {
public:
    // The most workers a queue has: one bit each in a 32-bit mask.
    static constexpr uint32_t kMaxWorkers = 32;

    // One queued task: a borrowed pointer (the slot table holds the reference), its slot
    // and its priority. An entry without a task is empty.
    struct TaskEntry {
        Task* mp_task = nullptr;
        uint32_t m_slot = 0;
        uint32_t m_priority = 0;
    };

    // Starts no thread: the manager starts with the first task posted. `workers` is
    // clamped to 1 to kMaxWorkers; 0 gives one a hardware thread.
    explicit TaskQueueImpl(uint32_t workers = 0);
    // Shuts the queue down first when that has not happened.
    ~TaskQueueImpl();
    TaskQueueImpl(const TaskQueueImpl&) = delete;
    TaskQueueImpl& operator=(const TaskQueueImpl&) = delete;

    // Queues `task` with `priority` and makes sure a worker will take it; the first post
    // starts the manager thread and returns once it runs. Raises when the task is empty,
    // the queue is shut down or shutting down, or (std::system_error) the manager thread
    // cannot be started.
    void PostTask(std::shared_ptr<Task> task, uint32_t priority);

    // Stops and joins every thread (a worker first finishes the task it runs), then
    // releases the tasks still queued without running them.
    void Shutdown();
    // Shutdown with its failures dropped, then deletes the queue and empties `holder`.
    // Raises, changing nothing, when called from one of the queue's own threads.
    static void ShutdownAndDelete(std::unique_ptr<TaskQueueImpl>& holder);

    // True from the start of the shutdown on; a long task may poll it to end early.
    bool IsStopping() const { return m_stop.load(); }
    bool HasManagerThread() const { return m_manager_thread.joinable(); }
    // Worker slots: the workers asked for at construction, 0 after the shutdown.
    uint32_t GetWorkerSlotCount() const { return m_slot_count.load(); }
    // Workers started and not yet stopped.
    uint32_t GetWorkerCount() const { return m_worker_count.load(); }
    // Whether the calling thread is the manager or a worker of this queue.
    bool IsOwnThread() const;

private:
    friend class Worker<TaskQueueImpl>;
    using WorkerT = Worker<TaskQueueImpl>;

    struct EntryLess {
        bool operator()(const TaskEntry& a, const TaskEntry& b) const {
            return a.m_priority < b.m_priority;
        }
    };

    void StartManager();
    static void ManagerThreadMain(TaskQueueImpl* queue);
    // Starts the missing workers, then wakes the idle ones.
    void Dispatch();
    void WakeIdleWorkers();
    // Called by a worker that stopped running tasks.
    void OnWorkerIdle(uint32_t index);
    // Drops the entry's reference to its task and gives its slot back; clears the entry.
    void ReleaseTask(TaskEntry& entry);
    void StopThreads();
    // Called by each of the queue's threads as it starts.
    void EnterOwnThread() const;
    void SetManagerThreadName() const;
    void SetWorkerThreadName(uint32_t index) const;

    std::mutex m_manager_lock;
    std::condition_variable m_manager_cond;
    std::mutex m_idle_lock;
    std::condition_variable m_idle_cond;
    std::thread m_manager_thread;
    const uint32_t m_max_workers;
    tbb::concurrent_priority_queue<TaskEntry, EntryLess> m_tasks;
    // Borrowed: a worker is listed here only while it sleeps (or is about to), and the
    // list is emptied after every worker thread has ended and before any is destroyed.
    tbb::concurrent_queue<WorkerT*> m_idle_workers;
    tbb::concurrent_queue<uint32_t> m_free_slots;
    tbb::concurrent_vector<std::shared_ptr<Task>> m_slots;
    std::array<std::unique_ptr<WorkerT>, kMaxWorkers> m_workers;
    std::atomic<uint32_t> m_slot_count;
    std::atomic<uint32_t> m_worker_count{0};
    std::atomic<uint32_t> m_busy_mask{0}; // bit i: worker i runs tasks
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_waking{false};
    // A post since the manager's last pass began; guards the manager's sleep.
    std::atomic<bool> m_wake_requested{false};
    bool m_manager_running = false; // guarded by m_manager_lock
    std::mutex m_start_lock;
    bool m_manager_started = false; // guarded by m_start_lock
    const std::string m_prefix = "Quillo";
};

} // namespace plx
