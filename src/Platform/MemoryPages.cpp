#include "Platform/MemoryPages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace plx::Platform {

namespace {

// Below this many pages, faults on first writes cost less than the request.
constexpr uintptr_t kMinPages = 4;

} // namespace

void PrepareForWriting(void* begin, size_t size) {
#if defined(MADV_POPULATE_WRITE)
    static const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const uintptr_t start = (reinterpret_cast<uintptr_t>(begin) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(begin) + size) & ~(page - 1);
    if (end < start + kMinPages * page) return;
    // A system that lacks the request refuses it, and the pages then come as written.
    ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#else
    (void)begin;
    (void)size;
#endif
}

} // namespace plx::Platform
