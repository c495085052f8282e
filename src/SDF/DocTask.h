#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

namespace plx::SDF {

// One task that works for a document in the background: its state word (0 while it has not
// finished), a cancelled flag guarded by the task's own lock, and the worker thread that
// runs it, when it has one. Held by shared pointers in the document's task table.
class DocTask {
public:
    DocTask() = default;
    DocTask(const DocTask&) = delete;
    DocTask& operator=(const DocTask&) = delete;
    // Joins the worker when it is still joinable, so that no thread outlives its task.
    ~DocTask();

    int32_t GetState() const { return m_state.load(); }
    void SetState(int32_t state) { m_state.store(state); }
    void SetCancelled();
    bool IsCancelled() const;

    // Gives the task its worker thread (taken over).
    void SetWorker(std::thread worker) { m_worker = std::move(worker); }
    // Waits for the worker, when there is one.
    void Join();

private:
    std::atomic<int32_t> m_state{0};
    mutable std::mutex m_lock;
    bool m_cancelled = false;
    std::thread m_worker;
};

} // namespace plx::SDF
