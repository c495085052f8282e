/*
 * Serves small blocks from per-thread free lists, one for each 8-byte size class, so reusing a
 * block takes no lock. An empty list is refilled by cutting up a new 64 KiB chunk, and only that
 * step locks the shared registry. Sizes of zero or above kMaxBlock go to the global heap.
 */
#include "SDF/ObjPool.h"

#include <mutex>
#include <new>
#include <vector>

namespace plx::SDF {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooling = false;
#else
constexpr bool kPooling = true;
#endif

constexpr size_t kGrain = 8;
constexpr size_t kClassCount = ObjPool::kMaxBlock / kGrain;
constexpr size_t kChunkBytes = 64 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

// Chunks stay reachable from here until the process ends; blocks are recycled, never
// returned.
struct ChunkRegistry {
    std::mutex mutex;
    std::vector<void*> chunks;
};

ChunkRegistry& Registry() {
    static ChunkRegistry* registry = new ChunkRegistry;
    return *registry;
}

thread_local FreeBlock* t_free[kClassCount] = {};

size_t ClassOf(size_t size) {
    // Rounds up to whole grains: 20 bytes gives class 2, whose blocks hold 24 bytes.
    return (size + kGrain - 1) / kGrain - 1;
}

FreeBlock* Refill(size_t cls) {
    size_t block = (cls + 1) * kGrain;
    char* chunk = static_cast<char*>(::operator new(kChunkBytes));
    {
        ChunkRegistry& reg = Registry();
        std::lock_guard<std::mutex> guard(reg.mutex);
        reg.chunks.push_back(chunk);
    }
    FreeBlock* head = nullptr;
    // Cutting from the end makes the list run in ascending addresses. Blocks of 24 bytes fill
    // 65520 bytes; the last 16 stay unused.
    for (size_t off = kChunkBytes / block * block; off >= block; off -= block) {
        auto* b = reinterpret_cast<FreeBlock*>(chunk + off - block);
        b->next = head;
        head = b;
    }
    return head;
}

} // namespace

void* ObjPool::Allocate(size_t size) {
    if (!kPooling || size == 0 || size > kMaxBlock) return ::operator new(size);
    size_t cls = ClassOf(size);
    FreeBlock* b = t_free[cls];
    if (!b) b = Refill(cls);
    t_free[cls] = b->next;
    return b;
}

// The size alone picks the list, so it must match the one allocated. The block joins the list of
// the freeing thread.
void ObjPool::Free(void* block, size_t size) noexcept {
    if (!block) return;
    if (!kPooling || size == 0 || size > kMaxBlock) {
        ::operator delete(block);
        return;
    }
    size_t cls = ClassOf(size);
    auto* b = static_cast<FreeBlock*>(block);
    b->next = t_free[cls];
    t_free[cls] = b;
}

bool ObjPool::IsPooling() {
    return kPooling;
}

} // namespace plx::SDF
