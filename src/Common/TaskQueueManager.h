#pragma once

namespace plx {

class TaskQueueImpl;

// The process-wide task queue. The library's start-up creates it and its shut-down shuts it
// down; a later start-up in the same process creates a fresh one. All three operations are
// safe from any thread except the queue's own.
class TaskQueueManager {
public:
    // Creates the queue when there is none (its manager thread then runs) and returns it.
    // Raises std::system_error when the manager thread cannot be started.
    static TaskQueueImpl& Create();
    // The queue, or null when none exists. The pointer is valid until Shutdown.
    static TaskQueueImpl* Get();
    // Stops and joins the queue's threads, releases the tasks still queued without running
    // them and deletes the queue; nothing when there is none.
    static void Shutdown();
};

} // namespace plx
