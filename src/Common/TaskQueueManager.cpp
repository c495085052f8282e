/*
 * Keeps one task queue for the whole process in a lock-guarded holder. Create fills the holder
 * when it is empty, Get looks into it, and Shutdown takes the queue out before ending it, so a
 * later Create builds a new one.
 */
#include "Common/TaskQueueManager.h"

#include <memory>
#include <mutex>

#include "Common/Exception.h"
#include "Common/TaskQueueImpl.h"

namespace plx {

namespace {

struct Holder {
    std::mutex lock;
    std::unique_ptr<TaskQueueImpl> queue;
};

Holder& GetHolder() {
    static Holder holder;
    return holder;
}

} // namespace

TaskQueueImpl& TaskQueueManager::Create() {
    Holder& holder = GetHolder();
    std::lock_guard lock(holder.lock);
    if (!holder.queue) holder.queue = std::make_unique<TaskQueueImpl>();
    return *holder.queue;
}

TaskQueueImpl* TaskQueueManager::Get() {
    Holder& holder = GetHolder();
    std::lock_guard lock(holder.lock);
    return holder.queue.get();
}

void TaskQueueManager::Shutdown() {
    Holder& holder = GetHolder();
    std::unique_ptr<TaskQueueImpl> queue;
    {
        std::lock_guard lock(holder.lock);
        if (!holder.queue) return;
        PLX_VERIFY(!holder.queue->IsOwnThread(),
                   "The task queue cannot be shut down from its own thread");
        // Moved only after the thread check, so a refused call leaves the queue in place; from
        // here on Get returns null.
        queue = std::move(holder.queue);
    }
    // Without the holder's lock: a task that still runs may ask for the queue meanwhile.
    TaskQueueImpl::ShutdownAndDelete(queue);
}

} // namespace plx
