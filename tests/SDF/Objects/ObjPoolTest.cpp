#include "SDF/Objects/ObjPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

namespace plx::SDF {
namespace {

// Blocks of every size class, taken across several chunks, are aligned, never overlap and
// keep what is written into them; freed blocks are handed out again.
TEST(ObjPoolTest, BlocksAreDistinctAlignedAndReused) {
    std::map<uintptr_t, size_t> taken; // start -> size
    std::vector<std::pair<void*, size_t>> blocks;
    for (size_t size = 1; size <= ObjPool::kMaxBlock; ++size) {
        SCOPED_TRACE(size);
        // More blocks than one 64 KB chunk holds of the smallest class.
        for (int i = 0; i < 9000; ++i) {
            void* b = ObjPool::Allocate(size);
            ASSERT_NE(nullptr, b);
            EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(b) % 8);
            std::memset(b, static_cast<int>(size), size);
            taken[reinterpret_cast<uintptr_t>(b)] = size;
            blocks.emplace_back(b, size);
        }
    }
    ASSERT_EQ(blocks.size(), taken.size());
    uintptr_t end = 0;
    for (const auto& [start, size] : taken) {
        EXPECT_LE(end, start);
        end = start + size;
    }
    for (const auto& [b, size] : blocks)
        ASSERT_EQ(static_cast<unsigned char>(size), *static_cast<unsigned char*>(b));

    if (ObjPool::IsPooling()) {
        void* first = blocks.front().first;
        ObjPool::Free(first, blocks.front().second);
        EXPECT_EQ(first, ObjPool::Allocate(blocks.front().second));
    }
    for (const auto& [b, size] : blocks) ObjPool::Free(b, size);
}

// Requests above kMaxBlock and empty ones are served outside the size classes and freed
// cleanly (the sanitizers check the pairing); a block may be freed on another thread, whose
// free list then hands it out again.
TEST(ObjPoolTest, LargeEmptyAndForeignFreedBlocksAreServedAndReleased) {
    void* large = ObjPool::Allocate(ObjPool::kMaxBlock + 1);
    void* empty = ObjPool::Allocate(0);
    ASSERT_NE(nullptr, large);
    ASSERT_NE(nullptr, empty);
    EXPECT_NE(large, empty);
    std::memset(large, 1, ObjPool::kMaxBlock + 1);
    ObjPool::Free(large, ObjPool::kMaxBlock + 1);
    ObjPool::Free(empty, 0);
    ObjPool::Free(nullptr, 8);

    std::vector<void*> blocks;
    for (int i = 0; i < 100; ++i) blocks.push_back(ObjPool::Allocate(24));
    size_t reused = 0;
    std::thread other([&] {
        for (void* b : blocks) ObjPool::Free(b, 24);
        std::vector<void*> again;
        for (size_t i = 0; i < blocks.size(); ++i) again.push_back(ObjPool::Allocate(24));
        for (void* b : again) {
            reused += std::find(blocks.begin(), blocks.end(), b) != blocks.end();
            ObjPool::Free(b, 24);
        }
    });
    other.join();
    if (ObjPool::IsPooling()) {
        EXPECT_EQ(blocks.size(), reused);
    }
}

} // namespace
} // namespace plx::SDF
