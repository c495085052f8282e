#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <vector>

#include <sanitizer/asan_interface.h>

namespace plx::PDF {

// The memory of one page's glyph records (the chunks of its glyph store). It is handed out
// in order from large blocks, never given back one allocation at a time (deallocate does
// nothing), and taken back all at once by Reset when the next page starts. Reset keeps the
// first blocks, up to kKeptBytes in all, for the next page: a page then finds its memory in
// place instead of taking it from the heap and faulting it in again. What a page had is
// invalid after Reset.
class PageStorage final : public std::pmr::memory_resource {
public:
    static constexpr size_t kFirstBlock = 64 * 1024;
    // Blocks grow geometrically up to this size; a larger request gets a block of its own.
    static constexpr size_t kLargestBlock = 16 << 20;
    // Ordinary pages take 1 to 4 MB; what an unusually large page took beyond this goes back
    // to the heap when the next page starts.
    static constexpr size_t kKeptBytes = 16 << 20;

    PageStorage() = default;
    ~PageStorage() override { Release(0); }
    PageStorage(const PageStorage&) = delete;
    PageStorage& operator=(const PageStorage&) = delete;

    // Takes back everything handed out; the blocks beyond kKeptBytes go back to the heap.
    void Reset();

    // The blocks held, for tests: their count and total size.
    size_t GetBlockCount() const { return m_blocks.size(); }
    size_t GetHeldBytes() const;

private:
    struct Block {
        std::unique_ptr<char[]> data;
        size_t size;
    };

    void* do_allocate(size_t bytes, size_t alignment) override;
    void do_deallocate(void*, size_t, size_t) override {}
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
        return this == &other;
    }
    // `bytes` at `alignment` from the rest of the current block; null when they do not fit.
    void* Carve(size_t bytes, size_t alignment) {
        const auto next = reinterpret_cast<uintptr_t>(mp_next);
        const uintptr_t start = (next + alignment - 1) & ~(uintptr_t(alignment) - 1);
        const auto end = reinterpret_cast<uintptr_t>(mp_end);
        if (start >= end || bytes > end - start) return nullptr;
        mp_next = reinterpret_cast<char*>(start + bytes);
        ASAN_UNPOISON_MEMORY_REGION(reinterpret_cast<void*>(start), bytes);
        return reinterpret_cast<void*>(start);
    }
    // Moves on to the next kept block that holds the request, or to a new one.
    void* AllocateFromNextBlock(size_t bytes, size_t alignment);
    void Release(size_t first);

    std::vector<Block> m_blocks;
    size_t m_next_block = 0; // the first block not yet handed out from on this page
    char* mp_next = nullptr; // the rest of the current block; both null before the first
    char* mp_end = nullptr;
};

} // namespace plx::PDF
