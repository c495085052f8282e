#include "Platform/MemoryPages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

// PLX_HEAP_TUNING comes from the build, which checked that the C library has the calls used
// below (mallinfo2, mallopt with M_TOP_PAD, M_MMAP_THRESHOLD and M_TRIM_THRESHOLD, sbrk,
// MADV_HUGEPAGE) and that no sanitizer is asked for. A sanitizer added by other flags is
// recognised here, by either compiler's test.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PLX_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) ||                      \
    __has_feature(memory_sanitizer) || __has_feature(hwaddress_sanitizer)
#define PLX_UNDER_SANITIZER 1
#endif
#endif
#if defined(PLX_HEAP_TUNING) && !defined(PLX_UNDER_SANITIZER)
#define PLX_TUNES_HEAP 1
#include <malloc.h>
#endif

namespace plx::Platform {

namespace {

// Below this many pages, faults on first writes cost less than the request.
constexpr uintptr_t kMinPages = 4;

#if defined(PLX_TUNES_HEAP)
// The C library's defaults for the two settings changed for a moment below.
constexpr int kDefaultTopPad = 128 << 10, kDefaultMmapThreshold = 128 << 10;
constexpr uintptr_t kHugePage = uintptr_t(2) << 20;

// The block that moves the heap on to a huge page boundary; kept for the process's life.
void* g_heap_spacer = nullptr;
#endif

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

bool MallocSetByUser() {
    for (const char* name : {"MALLOC_TOP_PAD_", "MALLOC_MMAP_THRESHOLD_",
                             "MALLOC_TRIM_THRESHOLD_", "MALLOC_MMAP_MAX_"})
        if (std::getenv(name)) return true;
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    return tunables && std::strstr(tunables, "glibc.malloc.");
}

bool StartHeapOnHugePages(size_t size) {
#if defined(PLX_TUNES_HEAP)
    if (g_heap_spacer || size == 0 || MallocSetByUser()) return false;
    // The heap grows at its top chunk, which ends at the program break.
    const uintptr_t brk = reinterpret_cast<uintptr_t>(::sbrk(0));
    const uintptr_t top = brk - mallinfo2().keepcost;
    const uintptr_t start = (top + 4096 + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t span = (size + kHugePage - 1) & ~(kHugePage - 1);
    // The spacer comes from the top chunk (it is larger than any free block, and allocated
    // from the heap below the raised threshold), and the break is moved past the huge pages
    // at once, so that they lie within the heap when they are marked. The two settings go
    // back to the library's defaults, which no user setting had changed (MallocSetByUser).
    ::mallopt(M_TOP_PAD, static_cast<int>(span + kHugePage / 8));
    ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(start - top + kHugePage));
    // Its chunk (a 16-byte header, the size rounded up to 16) ends 16 bytes short of the
    // boundary, so that the header of the rest of the heap is written below it: a write into
    // the huge pages before they are marked would back their first one with small pages.
    g_heap_spacer = ::malloc(start - top - 32);
    ::mallopt(M_MMAP_THRESHOLD, kDefaultMmapThreshold);
    ::mallopt(M_TOP_PAD, kDefaultTopPad);
    if (!g_heap_spacer || reinterpret_cast<uintptr_t>(::sbrk(0)) < start + span) return false;
    // Refused where the system has no huge pages; the heap then grows as before.
    return ::madvise(reinterpret_cast<void*>(start), span, MADV_HUGEPAGE) == 0;
#else
    (void)size;
    return false;
#endif
}

bool KeepFreedHeap(size_t size) {
#if defined(PLX_TUNES_HEAP)
    if (MallocSetByUser()) return false;
    return ::mallopt(M_TRIM_THRESHOLD, static_cast<int>(size)) == 1;
#else
    (void)size;
    return false;
#endif
}

} // namespace plx::Platform
