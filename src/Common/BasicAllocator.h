#pragma once

#include <cstddef>

namespace plx {

// The allocator interface of the library. Each operation has a second entry ("Ex") that
// allocators may route differently; callers use the plain ones. Allocators are never
// deleted through this interface, hence the protected, non-virtual destructor.
class BasicAllocator {
public:
    // A block of `num_bytes` bytes, or null when none is available.
    virtual void* Malloc(size_t num_bytes) = 0;
    virtual void* MallocEx(size_t num_bytes) = 0;
    // Gives back a block from Malloc or Realloc; null is ignored.
    virtual void Free(void* block) = 0;
    virtual void FreeEx(void* block) = 0;
    // The block resized to `new_bytes` (contents kept up to the smaller size), or null, in
    // which case `block` is left as it was.
    virtual void* Realloc(void* block, size_t old_bytes, size_t new_bytes) = 0;
    virtual void* ReallocEx(void* block, size_t old_bytes, size_t new_bytes) = 0;

protected:
    BasicAllocator() = default;
    ~BasicAllocator() = default;
};

// The process-wide allocator over the runtime's heap (malloc, free, realloc); every heap
// block of the library's own buffers comes from here. Stateless; Instance() lives until the
// process ends.
class Mallocator final : public BasicAllocator {
public:
    static Mallocator& Instance();

    void* Malloc(size_t num_bytes) override;
    void* MallocEx(size_t num_bytes) override;
    void Free(void* block) override;
    void FreeEx(void* block) override;
    void* Realloc(void* block, size_t old_bytes, size_t new_bytes) override;
    void* ReallocEx(void* block, size_t old_bytes, size_t new_bytes) override;

private:
    Mallocator() = default;
};

} // namespace plx
