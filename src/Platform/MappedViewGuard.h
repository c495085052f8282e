#pragma once

#include <atomic>
#include <cstddef>

namespace plx::Platform {

// Keeps a read of a mapped view of a file from ending the program when the file shrinks
// under it (another process truncates or rewrites it) or its disk fails: such a read
// raises a bus error, whose default action ends the process with every other file of its
// run. While a guard lives, a page of its view that cannot be read is replaced by a page
// of zeros and the guard's flag is set, so that the reader can refuse what it read; a bus
// error anywhere else goes to the handler that was there before.
//
// The flag is set from a signal handler: it must outlive the guard. At most kMaxViews
// views are guarded at once; beyond that a guard guards nothing.
class MappedViewGuard {
public:
    static constexpr size_t kMaxViews = 1024;

    MappedViewGuard(const void* start, size_t length, std::atomic<bool>& failed);
    ~MappedViewGuard();
    MappedViewGuard(const MappedViewGuard&) = delete;
    MappedViewGuard& operator=(const MappedViewGuard&) = delete;

private:
    int m_slot = -1;
};

} // namespace plx::Platform
