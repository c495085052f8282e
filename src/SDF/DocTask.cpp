/*
 * Cancels and joins a background task: cancelling only sets a flag under the lock, while
 * destruction blocks until the worker ends.
 */
#include "SDF/DocTask.h"

namespace plx::SDF {

DocTask::~DocTask() { Join(); }

void DocTask::SetCancelled() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_cancelled = true;
}

bool DocTask::IsCancelled() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_cancelled;
}

void DocTask::Join() {
    if (m_worker.joinable()) m_worker.join();
}

} // namespace plx::SDF
