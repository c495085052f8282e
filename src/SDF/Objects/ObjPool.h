#pragma once

#include <cstddef>

namespace plx::SDF {

// Memory of the small objects of the object model (numbers, names, scalars, containers
// and their keys), which a document makes by the hundred thousand. Blocks of up to
// kMaxBlock bytes come from per-thread free lists in 8-byte size classes, carved from
// 64 KB chunks that are kept for the life of the process; larger requests go to the
// global heap. A block may be freed on another thread than the one that took it.
//
// Under AddressSanitizer every request goes to the global heap, so that the sanitizer
// still sees each object's lifetime.
class ObjPool {
public:
    static constexpr size_t kMaxBlock = 64;

    static void* Allocate(size_t size);
    static void Free(void* block, size_t size) noexcept;
    // True when blocks are pooled in this build.
    static bool IsPooling();
};

} // namespace plx::SDF
