#include "SDF/Objects/ObjPool.h"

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

// Per thread and size class: the recycled blocks, and the untouched rest of the class's
// newest chunk. Blocks are carved from a chunk only as they are asked for, so that a chunk's
// pages are first written when used: a small document then touches a few pages rather than
// every page of a chunk per size class.
struct SizeClass {
    FreeBlock* free = nullptr;
    char* next = nullptr;
    char* end = nullptr;
};
thread_local SizeClass t_classes[kClassCount] = {};

size_t ClassOf(size_t size) {
    return (size + kGrain - 1) / kGrain - 1;
}

char* NewChunk() {
    char* chunk = static_cast<char*>(::operator new(kChunkBytes));
    ChunkRegistry& reg = Registry();
    std::lock_guard<std::mutex> guard(reg.mutex);
    reg.chunks.push_back(chunk);
    return chunk;
}

} // namespace

void* ObjPool::Allocate(size_t size) {
    if (!kPooling || size == 0 || size > kMaxBlock) return ::operator new(size);
    const size_t cls = ClassOf(size);
    SizeClass& c = t_classes[cls];
    if (FreeBlock* b = c.free) {
        c.free = b->next;
        return b;
    }
    const size_t block = (cls + 1) * kGrain;
    if (static_cast<size_t>(c.end - c.next) < block) {
        c.next = NewChunk();
        c.end = c.next + kChunkBytes / block * block;
    }
    void* b = c.next;
    c.next += block;
    return b;
}

void ObjPool::Free(void* block, size_t size) noexcept {
    if (!block) return;
    if (!kPooling || size == 0 || size > kMaxBlock) {
        ::operator delete(block);
        return;
    }
    SizeClass& c = t_classes[ClassOf(size)];
    auto* b = static_cast<FreeBlock*>(block);
    b->next = c.free;
    c.free = b;
}

bool ObjPool::IsPooling() {
    return kPooling;
}

} // namespace plx::SDF
