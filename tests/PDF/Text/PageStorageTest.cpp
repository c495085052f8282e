#include "PDF/Text/PageStorage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace plx::PDF {
namespace {

TEST(PageStorageTest, HandsOutAlignedMemoryInOrderAndReusesItAfterReset) {
    PageStorage storage;
    struct Case {
        size_t bytes;
        size_t alignment;
    };
    const Case cases[] = {{1, 1}, {24, 8}, {3, 2}, {184, 16}, {7, 4}, {1000, 8}};
    void* first = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        void* p = storage.allocate(c.bytes, c.alignment);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % c.alignment);
        std::memset(p, 0xAB, c.bytes); // the address sanitizer checks that it may be written
        if (!first) first = p;
    }
    EXPECT_EQ(1u, storage.GetBlockCount());
    storage.Reset();
    // The next page starts where the last one did, without going to the heap.
    EXPECT_EQ(first, storage.allocate(1, 1));
    EXPECT_EQ(1u, storage.GetBlockCount());
}

TEST(PageStorageTest, ResetKeepsBlocksUpToTheBoundAndRequestsOfAnySizeAreServed) {
    PageStorage storage;
    // Blocks grow from the first size; the same page again finds all of them in place.
    const auto fill_page = [&storage] {
        for (int i = 0; i < 12; ++i)
            std::memset(storage.allocate(PageStorage::kFirstBlock - 64, 16), 3,
                        PageStorage::kFirstBlock - 64);
    };
    fill_page();
    const size_t page_blocks = storage.GetBlockCount();
    storage.Reset();
    fill_page();
    EXPECT_EQ(page_blocks, storage.GetBlockCount());
    // A request larger than any block gets its own, which goes back when it passes the bound.
    const size_t huge = PageStorage::kKeptBytes + 1;
    void* big = storage.allocate(huge, 16);
    std::memset(big, 1, huge);
    EXPECT_GT(storage.GetHeldBytes(), PageStorage::kKeptBytes);
    storage.Reset();
    EXPECT_LE(storage.GetHeldBytes(), PageStorage::kKeptBytes);
    EXPECT_EQ(page_blocks, storage.GetBlockCount());
    // Kept blocks too small for a request are passed over; the request is still served.
    void* again = storage.allocate(huge, 8);
    std::memset(again, 2, huge);
    storage.Reset();
    EXPECT_LE(storage.GetHeldBytes(), PageStorage::kKeptBytes);
}

} // namespace
} // namespace plx::PDF
