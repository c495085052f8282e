#pragma once

#include <cstdint>
#include <memory>

namespace plx::Common {

// The reader/writer lock of a document, recursive per thread for both kinds of hold: a
// thread may take shared holds repeatedly, and a thread holding it exclusively may take
// more exclusive or shared holds without deadlocking against itself. Each thread's counts
// live in thread-local storage, so the underlying lock is taken only by a thread's first
// hold and released by its last; the last exclusive release of a thread that still has
// shared holds downgrades to shared without a gap. Works with std::unique_lock and
// std::shared_lock. Must outlive every hold taken on it.
class RecursiveSharedMutex {
public:
    struct LockCount {
        uint32_t m_read_count = 0;
        uint32_t m_write_count = 0;
    };

    RecursiveSharedMutex();
    ~RecursiveSharedMutex();
    RecursiveSharedMutex(const RecursiveSharedMutex&) = delete;
    RecursiveSharedMutex& operator=(const RecursiveSharedMutex&) = delete;

    // Takes an exclusive hold. Raises when the thread holds only shared holds, since
    // waiting for the exclusive lock would then wait for itself.
    void lock();
    // Releases an exclusive hold; raises "This thread does not have an exclusive lock."
    // when the thread has none.
    void unlock();
    void lock_shared();
    // Releases a shared hold; raises "This thread does not have a read lock." when the
    // thread has none.
    void unlock_shared();

    // The calling thread's holds on this mutex.
    LockCount GetLockCount() const;

private:
    struct Underlying;
    std::unique_ptr<Underlying> mp_lock;
    // Identifies this mutex among the thread-local records; never reused, unlike an address.
    uint64_t m_id;
};

} // namespace plx::Common
