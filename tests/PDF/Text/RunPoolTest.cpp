#include "PDF/Text/RunPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <memory_resource>
#include <set>

#include "PDF/Text/TRun.h"

namespace plx::PDF {
namespace {

// Counts what is taken from the heap and given back.
class CountingMemory final : public std::pmr::memory_resource {
public:
    size_t live_bytes = 0;
    size_t chunks = 0;

private:
    void* do_allocate(size_t bytes, size_t alignment) override {
        live_bytes += bytes;
        ++chunks;
        return std::pmr::new_delete_resource()->allocate(bytes, alignment);
    }
    void do_deallocate(void* p, size_t bytes, size_t alignment) override {
        live_bytes -= bytes;
        std::pmr::new_delete_resource()->deallocate(p, bytes, alignment);
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
        return this == &other;
    }
};

TEST(RunPoolTest, HandsOutDistinctBlocksReusesFreedOnesAndGivesChunksBack) {
    CountingMemory memory;
    RunPool pool(&memory);
    constexpr size_t kSize = 72;
    std::set<void*> taken;
    // More blocks than a chunk holds.
    for (int i = 0; i < 1000; ++i) {
        void* p = pool.Take(kSize);
        // Aligned as the size allows: an object's size is a multiple of its alignment.
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % 8);
        std::memset(p, 0xAB, kSize); // the address sanitizer checks that it may be written
        EXPECT_TRUE(taken.insert(p).second);
    }
    const size_t chunks = memory.chunks;
    EXPECT_GT(chunks, 1u);
    // A freed block serves the next request, the last freed first, without a new chunk.
    void* a = *taken.begin();
    void* b = *taken.rbegin();
    pool.Give(a);
    pool.Give(b);
    EXPECT_EQ(b, pool.Take(kSize));
    EXPECT_EQ(a, pool.Take(kSize));
    EXPECT_EQ(chunks, memory.chunks);
    pool.Clear();
    EXPECT_EQ(0u, memory.live_bytes);
    // Cleared, the pool starts again.
    std::memset(pool.Take(kSize), 1, kSize);
    EXPECT_EQ(chunks + 1, memory.chunks);
}

TEST(RunPoolTest, RunMadeInStoreGoesBackToItsPoolAndHeapRunToTheHeap) {
    CountingMemory memory;
    GlyphStore glyphs(&memory);
    const auto make = [&glyphs] {
        return TRun::MakeInStore(nullptr, 10, 0, 0, 0, 0, 0, Common::Matrix2D(), glyphs);
    };
    std::unique_ptr<Block> first = make();
    const Block* at = first.get();
    const size_t chunks = memory.chunks;
    // Deleted as a block, the run leaves its memory to the next run made in the store.
    first.reset();
    std::unique_ptr<TRun> second = make();
    EXPECT_EQ(at, second.get());
    EXPECT_EQ(chunks, memory.chunks);
    // A run made with new lives and dies on the heap (the address sanitizer checks the pair).
    std::unique_ptr<Block> heap_run =
        std::make_unique<TRun>(nullptr, 10, 0, 0, 0, 0, 0, Common::Matrix2D(), glyphs);
    heap_run.reset();
    second.reset();
    glyphs.Clear();
    EXPECT_EQ(0u, memory.live_bytes);
}

} // namespace
} // namespace plx::PDF
