/*
 * Checks a reader-writer lock that one thread may take repeatedly, in shared or exclusive mode,
 * and that counts holds for each thread separately. Most single-thread steps are verified through
 * GetLockCount, while a second thread asking for exclusive access shows whether the lock is really
 * still held. Every hold must be released before such a writer is waited for, or the test hangs.
 */
#include "Common/RecursiveSharedMutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

#include "Support/Raises.h"

using plx::Common::RecursiveSharedMutex;
using namespace std::chrono_literals;

namespace {

// Starts a thread that takes `mutex` exclusively and releases it at once. A check that it
// is still waiting can pass by luck of timing but never fails falsely.
std::future<void> StartWriter(RecursiveSharedMutex& mutex) {
    // The future returned by std::async waits for its thread when destroyed, so a caller must
    // release its own holds before the future goes out of scope.
    return std::async(std::launch::async, [&mutex] {
        mutex.lock();
        mutex.unlock();
    });
}

bool StillWaiting(std::future<void>& f) {
    return f.wait_for(50ms) == std::future_status::timeout;
}

// GetLockCount reports the holds of the calling thread, so this must run on the thread whose holds
// are being checked.
void ExpectCounts(const RecursiveSharedMutex& m, uint32_t read, uint32_t write) {
    EXPECT_EQ(read, m.GetLockCount().m_read_count);
    EXPECT_EQ(write, m.GetLockCount().m_write_count);
}

} // namespace

TEST(RecursiveSharedMutexTest, NestedSharedHoldsReleaseOnLastAndExtraReleaseRaises) {
    RecursiveSharedMutex m;
    m.lock_shared();
    m.lock_shared();
    ExpectCounts(m, 2, 0);
    auto writer = StartWriter(m);
    m.unlock_shared();
    EXPECT_TRUE(StillWaiting(writer));
    m.unlock_shared();
    // This returns only once the writer has taken and released the lock, so it proves that the
    // second release freed it.
    writer.get();
    ExpectCounts(m, 0, 0);
    EXPECT_RAISES_IN(m.unlock_shared(), "m_lock_count.get() && m_lock_count->m_read_count",
                     "This thread does not have a read lock.",
                     "plx::Common::RecursiveSharedMutex::unlock_shared");
}

TEST(RecursiveSharedMutexTest, UnlockWithoutExclusiveHoldRaises) {
    RecursiveSharedMutex m;
    EXPECT_RAISES_IN(m.unlock(), "m_lock_count.get() && m_lock_count->m_write_count",
                     "This thread does not have an exclusive lock.",
                     "plx::Common::RecursiveSharedMutex::unlock");
    // A shared hold gives no right to release an exclusive one: the count is now 1 read and 0
    // write, and unlock must still raise.
    m.lock_shared();
    EXPECT_RAISES(m.unlock(), "m_lock_count.get() && m_lock_count->m_write_count",
                  "This thread does not have an exclusive lock.");
    ExpectCounts(m, 1, 0); // the failed release changed nothing
    m.unlock_shared();
}

TEST(RecursiveSharedMutexTest, ExclusiveHoldIsRecursiveAndDowngradesToShared) {
    RecursiveSharedMutex m;
    m.lock();
    m.lock();
    // A thread with an exclusive hold may add a shared one without waiting for itself; the two
    // kinds are counted separately.
    m.lock_shared();
    ExpectCounts(m, 1, 2);
    auto writer = StartWriter(m);
    m.unlock();
    // One of the two exclusive holds is left, so the writer cannot get in yet.
    EXPECT_TRUE(StillWaiting(writer));
    m.unlock(); // downgrade: the shared hold stays, writers still wait
    ExpectCounts(m, 1, 0);
    // A new reader is not tried here: with a writer queued, the lock may hold new readers
    // back (writer preference), which would deadlock this thread's own test.
    EXPECT_TRUE(StillWaiting(writer));
    m.unlock_shared();
    writer.get();
}

TEST(RecursiveSharedMutexTest, ExclusiveRequestWhileHoldingOnlySharedRaises) {
    RecursiveSharedMutex m;
    m.lock_shared();
    try {
        // Waiting here could never end, since the lock would wait for this thread's own shared
        // hold; the call raises instead.
        m.lock();
        ADD_FAILURE() << "expected plx::Common::Exception";
    } catch (const plx::Common::Exception& e) {
        // A find result of 0 means the message starts with this text; what follows it is left
        // open.
        EXPECT_EQ(0u, e.GetMessage().find("Calling PDFDoc.Lock() is not allowed"));
    }
    ExpectCounts(m, 1, 0);
    m.unlock_shared();
}

TEST(RecursiveSharedMutexTest, CountsArePerThreadAndSharedHoldsCoexist) {
    RecursiveSharedMutex m;
    m.lock_shared();
    auto other = std::async(std::launch::async, [&m] {
        m.lock_shared();
        m.lock_shared();
        const auto inside = m.GetLockCount();
        m.unlock_shared();
        m.unlock_shared();
        return inside.m_read_count;
    });
    // The other thread saw its own two holds and not the one of this thread, which would have made
    // three.
    EXPECT_EQ(2u, other.get());
    ExpectCounts(m, 1, 0);
    m.unlock_shared();
}

TEST(RecursiveSharedMutexTest, DistinctMutexesKeepDistinctCounts) {
    RecursiveSharedMutex a, b;
    a.lock_shared();
    b.lock();
    ExpectCounts(a, 1, 0);
    ExpectCounts(b, 0, 1);
    b.unlock();
    a.unlock_shared();
}

TEST(RecursiveSharedMutexTest, WritersExcludeReadersAcrossThreads) {
    RecursiveSharedMutex m;
    // A plain int on purpose: the mutex alone must keep increments from being lost, so that 4
    // threads of 500 rounds end at 2000.
    int value = 0; // guarded by m
    std::atomic<bool> torn{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                {
                    std::unique_lock<RecursiveSharedMutex> hold(m);
                    // Destroyed before hold, so the shared count is back to 0 when the exclusive
                    // hold ends and no downgrade takes place.
                    std::shared_lock<RecursiveSharedMutex> nested(m);
                    const int before = value;
                    value = before + 1;
                    if (value != before + 1) torn = true;
                }
                std::shared_lock<RecursiveSharedMutex> read1(m);
                // Another thread may be queued for writing by now. The second shared request must
                // still be granted, or this thread and the writer would wait for each other.
                std::shared_lock<RecursiveSharedMutex> read2(m);
                const int seen = value;
                // Yielding between the two reads gives writers a chance to change value if the
                // shared holds failed to keep them out.
                std::this_thread::yield();
                if (seen != value) torn = true;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(2000, value);
    EXPECT_FALSE(torn);
}
