#pragma once

#include <cstddef>
#include <memory_resource>
#include <vector>

#include <sanitizer/asan_interface.h>

namespace plx::PDF {

// The memory of one page's runs (TRun::MakeInStore): blocks of one size carved in order from
// chunks of the page's memory, a freed block kept to serve the next run. A page holds up to a
// million runs: each then costs its own size, without the heap's header and rounding, and
// neither a call to allocate nor one to free.
//
// Every block is of the size the first Take asked, and aligned for an object of that size
// (chunks are aligned for any object, and a size is a multiple of its object's alignment).
// Clear forgets the blocks, which must all have been given back, and hands the chunks back to
// the memory they came from. A freed block is poisoned for the address sanitizer but for its
// link, so that a run used after its deletion is still reported.
class RunPool {
public:
    // Chunks come from `memory` (the engine's page storage; by default the heap).
    explicit RunPool(std::pmr::memory_resource* memory = std::pmr::get_default_resource())
        : mp_memory(memory) {}
    ~RunPool() { Clear(); }
    RunPool(const RunPool&) = delete;
    RunPool& operator=(const RunPool&) = delete;

    void* Take(size_t size) {
        if (mp_free) {
            Link* block = mp_free;
            ASAN_UNPOISON_MEMORY_REGION(block, m_size);
            mp_free = block->next;
            return block;
        }
        if (mp_next == mp_end) [[unlikely]]
            StartChunk(size);
        void* block = mp_next;
        mp_next += m_size;
        return block;
    }
    void Give(void* memory) {
        auto* block = static_cast<Link*>(memory);
        block->next = mp_free;
        mp_free = block;
        ASAN_POISON_MEMORY_REGION(block + 1, m_size - sizeof(Link));
    }
    void Clear();

private:
    struct Link {
        Link* next;
    };
    static constexpr size_t kBlocksPerChunk = 256;

    // Out of line: a chunk serves a few hundred runs.
    void StartChunk(size_t size);

    std::pmr::memory_resource* mp_memory;
    std::vector<char*> m_chunks;
    size_t m_size = 0; // of every block, once the first is taken
    Link* mp_free = nullptr;
    char* mp_next = nullptr; // the rest of the last chunk
    char* mp_end = nullptr;
};

} // namespace plx::PDF
