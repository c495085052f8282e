/*
 * Layers per-thread counting over a Boost shared mutex. Each thread keeps a small list of records
 * keyed by mutex id, and the lock and unlock methods consult it to decide whether the underlying
 * mutex must be touched at all. The counts need no synchronisation of their own, because a thread
 * reads and changes only its own list.
 */
#include "Common/RecursiveSharedMutex.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include <boost/thread/shared_mutex.hpp>

#include "Common/Exception.h"

namespace plx::Common {

// Defined here so that users of the header need no Boost include.
struct RecursiveSharedMutex::Underlying {
    boost::shared_mutex mutex;
};

namespace {

std::atomic<uint64_t> g_next_id{1};

struct ThreadRecord {
    uint64_t id;
    RecursiveSharedMutex::LockCount count;
};

// The holds of the current thread, one record per mutex it holds; a thread rarely holds
// more than a few, so a linear search is the fastest lookup.
thread_local std::vector<ThreadRecord> t_records;

// The pointer leads into the vector, so it holds only until a record is added or erased.
RecursiveSharedMutex::LockCount* FindCount(uint64_t id) {
    for (auto& record : t_records)
        if (record.id == id) return &record.count;
    return nullptr;
}

RecursiveSharedMutex::LockCount& FindOrAddCount(uint64_t id) {
    if (auto* count = FindCount(id)) return *count;
    t_records.push_back(ThreadRecord{id, {}});
    return t_records.back().count;
}

// Records without holds are dropped, so that only held mutexes have one.
void DropIfIdle(uint64_t id) {
    std::erase_if(t_records, [id](const ThreadRecord& r) {
        return r.id == id && r.count.m_read_count == 0 && r.count.m_write_count == 0;
    });
}

} // namespace

RecursiveSharedMutex::RecursiveSharedMutex()
    : mp_lock(std::make_unique<Underlying>()), m_id(g_next_id.fetch_add(1)) {}

RecursiveSharedMutex::~RecursiveSharedMutex() {
    // Reaches the destroying thread's list only; other threads drop their records at their last
    // release.
    std::erase_if(t_records, [this](const ThreadRecord& r) { return r.id == m_id; });
}

void RecursiveSharedMutex::lock() {
    // The record is added before the mutex is taken, so a failed allocation throws with nothing
    // locked.
    LockCount& count = FindOrAddCount(m_id);
    if (count.m_write_count == 0) {
        // Shared holds taken under an exclusive one do not come here, as the write count is then
        // above 0.
        if (count.m_read_count != 0) [[unlikely]] {
            PLX_RAISE("Calling PDFDoc.Lock() is not allowed when owning a read lock obtained by "
                      "calling PDFDoc.LockRead(). Possible workarounds are to unlock the read "
                      "lock before calling this function using PDFDoc.UnlockRead() or obtain a "
                      "write lock originally using PDFDoc.Lock().");
        }
        try {
            mp_lock->mutex.lock();
        } catch (...) {
            DropIfIdle(m_id);
            throw;
        }
    }
    ++count.m_write_count;
}

void RecursiveSharedMutex::unlock() {
    LockCount* count = FindCount(m_id);
    PLX_VERIFY_AS(count && count->m_write_count,
                  "m_lock_count.get() && m_lock_count->m_write_count",
                  "This thread does not have an exclusive lock.");
    if (--count->m_write_count > 0) return;
    if (count->m_read_count < 1) {
        mp_lock->mutex.unlock();
        DropIfIdle(m_id);
    } else {
        // After lock, lock_shared, unlock, the thread still has one shared hold; the atomic
        // downgrade lets no other writer in between.
        mp_lock->mutex.unlock_and_lock_shared();
    }
}

void RecursiveSharedMutex::lock_shared() {
    LockCount& count = FindOrAddCount(m_id);
    // Under an exclusive hold the mutex already covers reading, so the shared hold is merely
    // counted.
    if (count.m_read_count == 0 && count.m_write_count == 0) {
        try {
            mp_lock->mutex.lock_shared();
        } catch (...) {
            DropIfIdle(m_id);
            throw;
        }
    }
    ++count.m_read_count;
}

void RecursiveSharedMutex::unlock_shared() {
    LockCount* count = FindCount(m_id);
    PLX_VERIFY_AS(count && count->m_read_count, "m_lock_count.get() && m_lock_count->m_read_count",
                  "This thread does not have a read lock.");
    if (--count->m_read_count > 0) return;
    // While exclusive holds remain, the mutex is held exclusively and has no shared ownership to
    // release; the last unlock() frees it.
    if (count->m_write_count == 0) {
        mp_lock->mutex.unlock_shared();
        DropIfIdle(m_id);
    }
}

RecursiveSharedMutex::LockCount RecursiveSharedMutex::GetLockCount() const {
    const LockCount* count = FindCount(m_id);
    return count ? *count : LockCount{};
}

} // namespace plx::Common
