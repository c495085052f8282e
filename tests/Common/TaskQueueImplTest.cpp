/*
 * Checks a priority task queue with one manager thread and a fixed number of workers, from the
 * lazy start on the first post to the shutdown that ends all its threads. Tasks are lambdas
 * wrapped in FnTask; latches tell the test when they have run, and weak pointers show when the
 * queue has let go of them. Thread names read from /proc reveal which threads exist. Tasks capture
 * locals by reference, so the queue must be shut down before those locals go away.
 */
#include "Common/TaskQueueImpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Common/Exception.h"
#include "Common/Task.h"
#include "Common/ThreadName.h"
#include "Support/BoundedLatch.h"
#include "Support/Raises.h"

using plx::Task;
using plx::TaskQueueImpl;

namespace {

// The workers of the queues below, whatever the machine's hardware threads.
constexpr uint32_t kWorkers = 4;

// The names the kernel shows (15 bytes at most) for the manager and the workers.
const std::string kManagerName = "Quillo TQ Mgr";
std::string WorkerName(uint32_t index) {
    return "Quillo TQ #" + std::to_string(index);
}

// Linux lists each thread of the process as a directory here, with its name in comm. A thread may
// end during the walk; its file then cannot be read and it is not counted.
size_t CountThreadsNamed(const std::string& name) {
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(entry.path() / "comm");
        std::string shown;
        if (std::getline(comm, shown) && shown == name) ++count;
    }
    return count;
}

// Threads of every queue in the process, its manager and its workers.
size_t CountQueueThreads() {
    size_t count = CountThreadsNamed(kManagerName);
    for (uint32_t i = 0; i < kWorkers; ++i) count += CountThreadsNamed(WorkerName(i));
    return count;
}

// Hands itself to the function it wraps, so that a lambda can ask for its worker index. Returning
// true from the function asks the queue to run the task again.
class FnTask : public Task {
public:
    explicit FnTask(std::function<bool(FnTask&)> fn) : m_fn(std::move(fn)) {}
    bool Run() override { return m_fn(*this); }

private:
    std::function<bool(FnTask&)> m_fn;
};

std::shared_ptr<FnTask> MakeTask(std::function<bool(FnTask&)> fn) {
    return std::make_shared<FnTask>(std::move(fn));
}

// A door that blocked tasks wait at until the test opens it.
class Gate {
public:
    void Wait() {
        std::unique_lock lock(m_lock);
        // The condition is checked before sleeping and after each wakeup, so a gate opened early
        // lets the task straight through and a spurious wakeup does not.
        m_cond.wait(lock, [this] { return m_open; });
    }
    void Open() {
        std::lock_guard lock(m_lock);
        // Set under the lock, so a waiter cannot check the old value and then go to sleep after
        // the notification has passed.
        m_open = true;
        m_cond.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_cond;
    bool m_open = false;
};

// Occupies all four workers with tasks that wait at their own gates, so that tasks posted
// meanwhile stay queued; opening one gate leaves exactly one worker to run them in order.
// Its destruction opens every gate and shuts the queue down, since the blocked tasks use
// the gates until their threads end.
class AllWorkersBlocked {
public:
    explicit AllWorkersBlocked(TaskQueueImpl& queue) : m_queue(queue) {
        for (Gate& gate : m_gates) {
            // The lambda keeps references to this object and its gate, so the object must outlive
            // the four tasks.
            queue.PostTask(MakeTask([this, &gate](FnTask&) {
                               m_started.count_down();
                               gate.Wait();
                               return false;
                           }),
                           1000);
        }
        // Returns only when all four tasks are running. Before that a worker could still be free
        // and would take a task meant to stay queued.
        m_started.wait();
    }
    ~AllWorkersBlocked() {
        // The gates open first: Shutdown waits for the workers, and they could not end while still
        // blocked at a gate.
        for (Gate& gate : m_gates) gate.Open();
        m_queue.Shutdown();
    }
    // Opening a gate twice is harmless, so the destructor need not know whether this was called.
    void ReleaseOne() { m_gates[0].Open(); }

private:
    TaskQueueImpl& m_queue;
    plx::test::BoundedLatch m_started{kWorkers};
    Gate m_gates[kWorkers];
};

} // namespace

TEST(TaskQueueImplTest, QueueStartsItsManagerWithTheFirstTask) {
    // Counts are compared with this starting value, since other queues in the process would have
    // threads of the same name.
    const size_t before = CountThreadsNamed(kManagerName);
    TaskQueueImpl queue(kWorkers);
    // No thread runs before the first task.
    EXPECT_EQ(before, CountThreadsNamed(kManagerName));
    // The four worker slots exist from the start, but no worker does.
    EXPECT_FALSE(queue.HasManagerThread());
    EXPECT_EQ(4u, queue.GetWorkerSlotCount());
    EXPECT_EQ(0u, queue.GetWorkerCount());

    // The first post returns once the manager runs (and has named itself); the task's
    // worker goes idle once it is done.
    plx::test::BoundedLatch done(1);
    queue.PostTask(MakeTask([&done](FnTask&) {
                       done.count_down();
                       return false;
                   }),
                   1);
    EXPECT_TRUE(queue.HasManagerThread());
    done.wait();

    queue.Shutdown();
    EXPECT_EQ(before, CountThreadsNamed(kManagerName));
    EXPECT_FALSE(queue.HasManagerThread());
    // Shutdown removes the slots as well as the threads, so the slot count falls from 4 to 0.
    EXPECT_EQ(0u, queue.GetWorkerSlotCount());
    EXPECT_EQ(0u, queue.GetWorkerCount());
    EXPECT_TRUE(queue.IsStopping());

    // A queue that never had a task has no threads to end, yet its shutdown must still drop the
    // slots and refuse later posts.
    TaskQueueImpl unused(kWorkers);
    unused.Shutdown();
    EXPECT_EQ(0u, unused.GetWorkerSlotCount());
    EXPECT_RAISES_MSG(unused.PostTask(MakeTask([](FnTask&) { return false; }), 1),
                      "The task queue is shut down");
}

TEST(TaskQueueImplTest, QueueHasAWorkerForEachHardwareThreadUnlessToldOtherwise) {
    // hardware_concurrency may return 0 when the number is not known; one worker is expected then.
    const uint32_t hardware = std::max(1u, std::thread::hardware_concurrency());
    EXPECT_EQ(std::min(hardware, TaskQueueImpl::kMaxWorkers), TaskQueueImpl().GetWorkerSlotCount());
    EXPECT_EQ(1u, TaskQueueImpl(1).GetWorkerSlotCount());
    // A request above the limit is cut down to kMaxWorkers instead of being refused.
    EXPECT_EQ(TaskQueueImpl::kMaxWorkers, TaskQueueImpl(1000).GetWorkerSlotCount());
}

TEST(TaskQueueImplTest, PostedTasksRunOnNamedWorkersAndAreReleased) {
    const size_t before = CountQueueThreads();
    TaskQueueImpl queue(kWorkers);
    constexpr int kTasks = 40;
    plx::test::BoundedLatch done(kTasks);
    std::atomic<int> runs{0}, bad_index{0}, bad_name{0};
    // Weak pointers, so that the test itself does not keep alive the tasks whose release it
    // checks.
    std::vector<std::weak_ptr<Task>> posted;
    for (int i = 0; i < kTasks; ++i) {
        auto task = MakeTask([&](FnTask& self) {
            if (self.GetWorkerIndex() >= kWorkers) ++bad_index;
            if (plx::Common::GetThreadName() != WorkerName(self.GetWorkerIndex())) ++bad_name;
            // Counted before the latch, so that all 40 runs are in the total once done.wait()
            // returns.
            ++runs;
            done.count_down();
            return false;
        });
        // Must come before the move below, which leaves task empty.
        posted.push_back(task);
        queue.PostTask(std::move(task), static_cast<uint32_t>(i % 3));
    }
    done.wait();
    EXPECT_EQ(kTasks, runs.load());
    EXPECT_EQ(0, bad_index.load());
    EXPECT_EQ(0, bad_name.load());
    // The first task made the manager start every worker.
    EXPECT_EQ(4u, queue.GetWorkerCount());
    // At least one, not exactly one, because another queue in the process could have a worker of
    // the same name.
    for (uint32_t i = 0; i < kWorkers; ++i) EXPECT_LE(1u, CountThreadsNamed(WorkerName(i))) << i;
    // Four workers and the manager make the 5 new threads.
    EXPECT_EQ(before + 5, CountQueueThreads());

    queue.Shutdown();
    EXPECT_EQ(before, CountQueueThreads());
    // Shutdown has ended the workers by now, so none of them can still hold a task it has just
    // run.
    for (const auto& task : posted) EXPECT_TRUE(task.expired());
}

TEST(TaskQueueImplTest, HigherPriorityRunsFirst) {
    TaskQueueImpl queue(kWorkers);
    // Posted out of order. The largest value must come first; compared as a signed number it would
    // be -1 and come last.
    const std::vector<uint32_t> priorities = {3, 1, 4, 0xFFFFFFFFu, 5, 9, 2, 6, 0};
    std::vector<uint32_t> order;
    plx::test::BoundedLatch done(static_cast<std::ptrdiff_t>(priorities.size()));
    {
        // While all workers are blocked the nine tasks pile up, so the order in which they run
        // depends on priority and not on when they were posted.
        AllWorkersBlocked blocked(queue);
        for (uint32_t priority : priorities) {
            queue.PostTask(MakeTask([&order, &done, priority](FnTask&) {
                               order.push_back(priority); // one worker runs them all
                               done.count_down();
                               return false;
                           }),
                           priority);
        }
        blocked.ReleaseOne();
        done.wait();
    }
    std::vector<uint32_t> expected = priorities;
    // Sorting through reverse iterators gives descending order: 0xFFFFFFFF, 9, 6, 5 and so on down
    // to 0.
    std::sort(expected.rbegin(), expected.rend());
    EXPECT_EQ(expected, order);
}

TEST(TaskQueueImplTest, TaskAskingToRunAgainIsQueuedAgain) {
    TaskQueueImpl queue(kWorkers);
    std::atomic<int> runs{0};
    plx::test::BoundedLatch third(1);
    auto task = MakeTask([&](FnTask&) {
        // The first and second runs return true and put the task back in the queue; the third
        // opens the latch and ends it.
        if (++runs < 3) return true;
        third.count_down();
        return false;
    });
    std::weak_ptr<Task> watch = task;
    queue.PostTask(std::move(task), 7);
    third.wait();
    // The latch opens while the task is still running, so its worker may still hold it. Only after
    // the shutdown is it certain to be released.
    queue.Shutdown();
    EXPECT_EQ(3, runs.load());
    EXPECT_TRUE(watch.expired());
}

TEST(TaskQueueImplTest, CancelledAndFailingTasksAreReleasedAndTheWorkerGoesOn) {
    TaskQueueImpl queue(kWorkers);
    bool cancelled_ran = false;
    int failing_runs = 0;
    std::weak_ptr<Task> cancelled_watch, failing_watch;
    bool released_before_marker = false;
    plx::test::BoundedLatch marker_ran(1);
    {
        AllWorkersBlocked blocked(queue);
        // The assignment is also the return value: if the task did run, it would leave its mark
        // and ask to run again.
        auto cancelled = MakeTask([&](FnTask&) { return cancelled_ran = true; });
        auto failing = MakeTask([&](FnTask&) -> bool {
            ++failing_runs;
            // The exception leaves Run. The worker must survive it to reach the marker, and must
            // not queue the task again, so failing_runs stays at 1.
            PLX_RAISE("%s", "task failure");
        });
        cancelled_watch = cancelled;
        failing_watch = failing;
        // Cancelled before it is posted: the queue still accepts the task and later drops it
        // without calling Run.
        cancelled->Cancel();
        // The priorities 20, 10 and 1 fix the order: cancelled, failing, marker.
        queue.PostTask(std::move(cancelled), 20);
        queue.PostTask(std::move(failing), 10);
        // The single free worker reaches the marker only after the other two.
        queue.PostTask(MakeTask([&](FnTask&) {
                           // Checked inside the marker, before any shutdown, to show that the
                           // worker itself let go of both tasks and not the clean-up at the end.
                           released_before_marker =
                               cancelled_watch.expired() && failing_watch.expired();
                           marker_ran.count_down();
                           return false;
                       }),
                       1);
        blocked.ReleaseOne();
        marker_ran.wait();
    }
    EXPECT_FALSE(cancelled_ran);
    EXPECT_EQ(1, failing_runs);
    EXPECT_TRUE(released_before_marker);
}

TEST(TaskQueueImplTest, ShutdownReleasesQueuedTasksWithoutRunningThem) {
    const size_t before = CountQueueThreads();
    TaskQueueImpl queue(kWorkers);
    plx::test::BoundedLatch started(kWorkers);
    for (uint32_t i = 0; i < kWorkers; ++i) {
        // Long tasks that end when the shutdown begins.
        queue.PostTask(MakeTask([&](FnTask&) {
                           started.count_down();
                           while (!queue.IsStopping()) std::this_thread::yield();
                           return false;
                       }),
                       100);
    }
    // Every worker is now busy until the shutdown begins, so the three tasks posted next cannot
    // start before it.
    started.wait();
    std::atomic<int> pending_runs{0};
    std::vector<std::weak_ptr<Task>> pending;
    for (uint32_t i = 0; i < 3; ++i) {
        auto task = MakeTask([&](FnTask&) {
            ++pending_runs;
            return false;
        });
        pending.push_back(task);
        queue.PostTask(std::move(task), i);
    }

    // Sets the stopping state that ends the four long tasks; the freed workers must then leave
    // without taking up the pending ones.
    queue.Shutdown();
    EXPECT_EQ(0, pending_runs.load());
    for (const auto& task : pending) EXPECT_TRUE(task.expired());
    EXPECT_EQ(0u, queue.GetWorkerCount());
    EXPECT_EQ(before, CountQueueThreads());
    EXPECT_RAISES_MSG(queue.PostTask(MakeTask([](FnTask&) { return false; }), 0),
                      "The task queue is shut down");
}

TEST(TaskQueueImplTest, TaskMayPostAnotherTask) {
    TaskQueueImpl queue(kWorkers);
    plx::test::BoundedLatch child_ran(1);
    // The outer task posts from a worker thread, so this would hang if posting had to wait for the
    // running task to finish.
    queue.PostTask(MakeTask([&](FnTask&) {
                       queue.PostTask(MakeTask([&](FnTask&) {
                                          child_ran.count_down();
                                          return false;
                                      }),
                                      1);
                       return false;
                   }),
                   1);
    child_ran.wait();
    // child_ran is destroyed before queue, so the threads are ended here while the latch still
    // exists.
    queue.Shutdown();
}

TEST(TaskQueueImplTest, ShutdownAndDeleteEmptiesTheHolderButNotFromItsOwnThread) {
    auto holder = std::make_unique<TaskQueueImpl>();
    std::string refusal;
    plx::test::BoundedLatch tried(1);
    holder->PostTask(MakeTask([&](FnTask&) {
                         try {
                             // Shutting down means waiting for this very thread, which could never
                             // finish, so the call raises. The message is kept for the test thread
                             // to compare.
                             TaskQueueImpl::ShutdownAndDelete(holder);
                         } catch (const plx::Common::Exception& e) {
                             refusal = e.GetMessage();
                         }
                         tried.count_down();
                         return false;
                     }),
                     1);
    tried.wait();
    EXPECT_EQ("The task queue cannot be shut down from its own thread", refusal);
    // The refused call left the queue in its holder, so the shutdown below still has something to
    // act on.
    ASSERT_TRUE(holder);

    TaskQueueImpl::ShutdownAndDelete(holder);
    EXPECT_FALSE(holder);
    TaskQueueImpl::ShutdownAndDelete(holder); // an empty holder is fine
}

TEST(TaskQueueImplTest, DestroyingARunningQueueShutsItDown) {
    const size_t before = CountQueueThreads();
    // Declared outside the inner scope so that it outlives the queue, whose destructor is the only
    // thing that ends the threads here.
    plx::test::BoundedLatch ran(1);
    {
        TaskQueueImpl queue(kWorkers);
        queue.PostTask(MakeTask([&](FnTask&) {
                           ran.count_down();
                           return false;
                       }),
                       0);
        // Makes sure the queue really has threads running when it is destroyed.
        ran.wait();
    }
    EXPECT_EQ(before, CountQueueThreads());
}

TEST(TaskQueueImplTest, EmptyTaskIsRefused) {
    TaskQueueImpl queue(kWorkers);
    // An empty pointer is refused at the post itself, in the caller's thread, and never reaches a
    // worker.
    EXPECT_RAISES_MSG(queue.PostTask(nullptr, 0), "Cannot post an empty task");
}
