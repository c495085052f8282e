#include "Common/TaskQueueImpl.h"

#include <algorithm>
#include <exception>
#include <new>
#include <string>
#include <utility>

#include "Common/Exception.h"
#include "Common/FlexStringStream.h"
#include "Common/FormatChain.h"
#include "Common/Task.h"
#include "Common/ThreadName.h"
#include "Common/Utf8.h"
#include "Common/Worker.h"

namespace plx {

namespace {

// The queue whose thread the calling thread is, if any.
thread_local const TaskQueueImpl* tl_own_queue = nullptr;

// As much of `prefix` as leaves `role_size` bytes (its NUL counted) of a thread name free,
// never ending inside a UTF-8 character.
std::string ShownPrefix(const std::string& prefix, size_t role_size) {
    return prefix.substr(0, Common::Utf8CutLength(prefix, Common::kMaxThreadNameBytes + 1 - role_size));
}

uint32_t WorkerCount(uint32_t asked) {
    if (asked == 0) asked = std::thread::hardware_concurrency();
    return std::clamp<uint32_t>(asked, 1, TaskQueueImpl::kMaxWorkers);
}

} // namespace

TaskQueueImpl::TaskQueueImpl(uint32_t workers)
    : m_max_workers(WorkerCount(workers)), m_slot_count(m_max_workers) {}

TaskQueueImpl::~TaskQueueImpl() {
    // A manager thread still running would outlive the queue it works on.
    if (m_manager_thread.joinable()) {
        try {
            Shutdown();
        } catch (const std::exception&) {
            // Only joining can fail here, and the threads are gone either way.
        }
    }
}

void TaskQueueImpl::StartManager() {
    m_stop.store(false);
    std::unique_lock lock(m_manager_lock);
    m_manager_running = false;
    std::thread thread(&TaskQueueImpl::ManagerThreadMain, this);
    if (m_manager_thread.joinable()) m_manager_thread.detach();
    m_manager_thread = std::move(thread);
    m_manager_cond.wait(lock, [this] { return m_manager_running; });
}

void TaskQueueImpl::ManagerThreadMain(TaskQueueImpl* queue) {
    TaskQueueImpl& q = *queue;
    q.EnterOwnThread();
    q.SetManagerThreadName();
    std::unique_lock lock(q.m_manager_lock);
    const uint32_t all_busy = 0xFFFFFFFFu >> (32 - q.m_max_workers);
    for (;;) {
        if (q.m_stop.load()) return;
        q.m_manager_running = true;
        q.m_manager_cond.notify_all();
        // An exchange, so that this pass sees every task posted before the request.
        q.m_wake_requested.exchange(false);
        try {
            while (q.m_busy_mask.load() != all_busy && !q.m_stop.load()) {
                if (q.m_tasks.empty()) break;
                q.Dispatch();
                // Woken workers need a moment to mark themselves busy and take the tasks.
                std::this_thread::yield();
            }
        } catch (const std::exception&) {
            // A worker that cannot be started leaves its slot empty; a later pass retries.
        }
        // The wait for idle workers lasts as long as their tasks run, so it must not keep
        // the manager lock: a post (or the shutdown) takes that lock to wake the manager.
        lock.unlock();
        {
            std::unique_lock idle_lock(q.m_idle_lock);
            q.m_idle_cond.wait(idle_lock, [&q] {
                return q.m_busy_mask.load() == 0 || q.m_stop.load() || q.m_wake_requested.load();
            });
        }
        lock.lock();
        if (q.m_stop.load()) continue;
        q.m_manager_cond.wait(lock, [&q] { return q.m_stop.load() || q.m_wake_requested.load(); });
    }
}

void TaskQueueImpl::Dispatch() {
    for (uint32_t i = 0; i < m_slot_count.load() && i < m_max_workers; ++i) {
        if (!m_workers[i]) {
            m_workers[i] = std::make_unique<WorkerT>(*this, i);
            m_worker_count.fetch_add(1);
        }
    }
    WakeIdleWorkers();
}

void TaskQueueImpl::WakeIdleWorkers() {
    m_waking.exchange(true);
    WorkerT* worker = nullptr;
    while (m_idle_workers.try_pop(worker)) worker->Wake();
    m_waking.store(false);
}

void TaskQueueImpl::OnWorkerIdle(uint32_t index) {
    m_busy_mask.fetch_add(0xFFFFFFFFu << index); // subtracts the worker's bit
    std::lock_guard lock(m_idle_lock);
    m_idle_cond.notify_one();
}

void TaskQueueImpl::ReleaseTask(TaskEntry& entry) {
    std::shared_ptr<Task> task = std::move(m_slots[entry.m_slot]);
    m_free_slots.push(entry.m_slot);
    entry = TaskEntry{};
    // The task is destroyed here when the slot held its last reference.
}

void TaskQueueImpl::PostTask(std::shared_ptr<Task> task, uint32_t priority) {
    PLX_VERIFY(task, "Cannot post an empty task");
    PLX_VERIFY(!m_stop.load(), "The task queue is shut down");
    uint32_t slot = 0;
    if (!m_free_slots.try_pop(slot)) {
        const auto it = m_slots.grow_by(1);
        slot = static_cast<uint32_t>(it - m_slots.begin());
    }
    Task* const raw = task.get();
    m_slots[slot] = std::move(task);
    m_tasks.push(TaskEntry{raw, slot, priority});
    {
        // The manager starts with the first task: most runs post none.
        std::lock_guard start(m_start_lock);
        if (!m_manager_started) {
            PLX_VERIFY(!m_stop.load(), "The task queue is shut down");
            StartManager();
            m_manager_started = true;
            return; // its first pass dispatches what is queued
        }
    }

    if (IsOwnThread()) {
        // A worker posting from its task must not wait for the manager, which may be
        // waiting for that very worker; it runs the task itself after its current one,
        // and idle workers can take it sooner.
        if (!m_waking.load()) WakeIdleWorkers();
        return;
    }
    m_wake_requested.store(true);
    {
        // Ends the manager's wait for idle workers so that it dispatches at once.
        std::lock_guard idle_lock(m_idle_lock);
        m_idle_cond.notify_all();
    }
    std::lock_guard lock(m_manager_lock);
    m_manager_cond.notify_all();
}

void TaskQueueImpl::StopThreads() {
    m_stop.store(true);
    {
        std::lock_guard idle_lock(m_idle_lock);
        m_idle_cond.notify_all();
    }
    {
        // Once this lock is ours the manager sleeps, or sees the stop flag before it does.
        std::lock_guard lock(m_manager_lock);
        m_manager_cond.notify_all();
    }
    if (m_manager_thread.joinable()) m_manager_thread.join();
    m_manager_thread = std::thread();

    // Every worker thread ends before any worker is destroyed: a worker still finishing
    // a task may wake the others through the idle list, which must not hold a pointer to
    // a destroyed worker.
    for (auto& worker : m_workers) {
        if (worker) worker->StopAndJoin();
    }
    m_idle_workers.clear();
    for (uint32_t i = m_slot_count.load(); i > 0; --i) {
        if (m_workers[i - 1]) {
            m_workers[i - 1].reset();
            m_worker_count.fetch_sub(1);
        }
        m_slot_count.fetch_sub(1);
    }
}

void TaskQueueImpl::Shutdown() {
    {
        // No manager starts once the shutdown has begun.
        std::lock_guard start(m_start_lock);
        m_stop.store(true);
    }
    StopThreads();
    TaskEntry entry;
    while (m_tasks.try_pop(entry)) {
        if (entry.mp_task) ReleaseTask(entry);
    }
}

void TaskQueueImpl::ShutdownAndDelete(std::unique_ptr<TaskQueueImpl>& holder) {
    if (!holder) return;
    PLX_VERIFY(!holder->IsOwnThread(), "The task queue cannot be shut down from its own thread");
    try {
        holder->Shutdown();
    } catch (const std::exception&) {
        // The queue is deleted all the same.
    }
    holder.reset();
}

bool TaskQueueImpl::IsOwnThread() const {
    return tl_own_queue == this;
}

void TaskQueueImpl::EnterOwnThread() const {
    tl_own_queue = this;
}

// The kernel shows 15 bytes of a thread name, so the names are short forms of "Quillo
// TaskQueue Manager" and "Quillo TaskQueue #0", and a long prefix gives way to the role: a
// listing must tell the manager from each worker.
void TaskQueueImpl::SetManagerThreadName() const {
    const std::string name =
        m_prefix.empty() ? "TaskQueue Mgr" : ShownPrefix(m_prefix, sizeof " TQ Mgr") + " TQ Mgr";
    Common::SetThreadName(name.c_str());
}

void TaskQueueImpl::SetWorkerThreadName(uint32_t index) const {
    const std::string shown_prefix = ShownPrefix(m_prefix, sizeof " TQ #99");
    const auto prefix = FormatChain::Text(shown_prefix);
    const auto label = FormatChain::Text(m_prefix.empty() ? "TaskQueue #" : " TQ #", &prefix);
    const auto number = FormatChain::UInt32(index, &label);
    FlexStringStream<256> name;
    FormatChain::ToFlexString(number, name);
    Common::SetThreadName(name.CStr());
}

} // namespace plx
