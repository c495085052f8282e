/*
 * Forwards the allocator interface to the C runtime's heap: the Ex entries call their plain
 * counterparts, which go straight to malloc, free and realloc, so a block from either kind may be
 * released through either.
 */
#include "Common/BasicAllocator.h"

#include <cstdlib>

namespace plx {

Mallocator& Mallocator::Instance() {
    static Mallocator instance;
    return instance;
}

void* Mallocator::Malloc(size_t num_bytes) {
    return std::malloc(num_bytes);
}

void* Mallocator::MallocEx(size_t num_bytes) {
    return Malloc(num_bytes);
}

void Mallocator::Free(void* block) {
    std::free(block);
}

void Mallocator::FreeEx(void* block) {
    Free(block);
}

void* Mallocator::Realloc(void* block, size_t /*old_bytes*/, size_t new_bytes) {
    return std::realloc(block, new_bytes);
}

void* Mallocator::ReallocEx(void* block, size_t old_bytes, size_t new_bytes) {
    return Realloc(block, old_bytes, new_bytes);
}

} // namespace plx
