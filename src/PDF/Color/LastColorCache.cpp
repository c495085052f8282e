/*
 * Keeps one input and output pair per target, copied in and out under a single mutex. Find and
 * Store give up when the mutex is taken, so a conversion never waits for the cache.
 */
#include "PDF/Color/LastColorCache.h"

#include <cstring>

namespace plx::PDF::Color {

bool LastColorCache::Find(Target target, const double* in, uint32_t n, double* out) {
    if (n > kMaxInputs) return false;
    std::unique_lock guard(m_lock, std::try_to_lock);
    if (!guard.owns_lock()) return false;
    // Only n components are compared, so callers must use the same n for every colour of one
    // cache.
    const Entry& e = m_entries[target];
    // Compared bit for bit: an input equal in value but not in bits (0 and -0) just
    // converts again.
    if (!e.valid || std::memcmp(e.in, in, n * sizeof(double)) != 0) return false;
    std::memcpy(out, e.out, OutputCount(target) * sizeof(double));
    return true;
}

void LastColorCache::Store(Target target, const double* in, uint32_t n, const double* out) {
    if (n > kMaxInputs) return;
    std::unique_lock guard(m_lock, std::try_to_lock);
    if (!guard.owns_lock()) return;
    Entry& e = m_entries[target];
    std::memcpy(e.in, in, n * sizeof(double));
    std::memcpy(e.out, out, OutputCount(target) * sizeof(double));
    e.valid = true;
}

void LastColorCache::Clear() {
    // Waits for the lock, unlike Find and Store: a skipped clear would leave outdated colours to
    // be found.
    std::lock_guard guard(m_lock);
    for (Entry& e : m_entries) e.valid = false;
}

} // namespace plx::PDF::Color
