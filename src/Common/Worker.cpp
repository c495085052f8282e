#include "Common/Worker.h"

#include <exception>
#include <new>

#include "Common/Task.h"
#include "Common/TaskQueueImpl.h"

namespace plx {

template <class Queue> Worker<Queue>::Worker(Queue& queue, uint32_t index) : m_index(index) {
    std::unique_lock lock(m_lock);
    m_thread = std::thread(&Worker::ThreadMain, this, &queue);
    m_wake.wait(lock, [this] { return m_started; });
}

template <class Queue> Worker<Queue>::~Worker() {
    StopAndJoin();
}

template <class Queue> void Worker<Queue>::Wake() {
    std::lock_guard lock(m_lock);
    m_woken = true;
    m_wake.notify_all();
}

template <class Queue> void Worker<Queue>::StopAndJoin() {
    m_stop.store(true);
    {
        // Taking the lock means the thread sleeps (and sees the flag on waking) or has not
        // yet tested the flag.
        std::lock_guard lock(m_lock);
        m_wake.notify_all();
    }
    if (m_thread.joinable()) m_thread.join();
}

template <class Queue> void Worker<Queue>::ThreadMain(Worker* worker, Queue* queue) {
    Worker& w = *worker;
    Queue& q = *queue;
    q.EnterOwnThread();
    q.SetWorkerThreadName(w.m_index);
    std::unique_lock lock(w.m_lock);
    w.m_started = true;
    w.m_wake.notify_all(); // releases the constructor once this thread sleeps
    while (!w.m_stop.load()) {
        // Listed while the lock is held, so a Wake cannot slip in before the wait.
        q.m_idle_workers.push(worker);
        w.m_wake.wait(lock, [&w] { return w.m_woken || w.m_stop.load(); });
        w.m_woken = false;
        do {
            q.m_busy_mask.fetch_add(1u << w.m_index);
            while (!w.m_stop.load() && !q.m_stop.load() && RunTask(w, q)) {
            }
            q.OnWorkerIdle(w.m_index);
            // A task posted after this worker last looked, while it still counted as busy,
            // made the manager expect this worker to take it: look again now that it counts
            // as idle, before sleeping.
        } while (!w.m_stop.load() && !q.m_stop.load() && !q.m_tasks.empty());
    }
}

template <class Queue> bool Worker<Queue>::RunTask(Worker& worker, Queue& queue) {
    if (!queue.m_waking.load() && queue.m_tasks.size() > queue.m_max_workers &&
        !queue.m_idle_workers.empty()) {
        queue.WakeIdleWorkers();
    }
    typename Queue::TaskEntry entry;
    if (!queue.m_tasks.try_pop(entry)) return false;

    bool again = false;
    if (entry.mp_task && !entry.mp_task->IsCancelled()) {
        entry.mp_task->m_worker_index = worker.m_index;
        try {
            again = entry.mp_task->Run();
        } catch (const std::exception&) {
            // A failing task is finished; the worker goes on with the next one.
        }
    }
    if (again) {
        try {
            queue.m_tasks.push(entry);
            return true;
        } catch (const std::bad_alloc&) {
            // No room to queue it again: the task ends here rather than the thread.
        }
    }
    if (entry.mp_task) queue.ReleaseTask(entry);
    return true;
}

template class Worker<TaskQueueImpl>;

} // namespace plx
