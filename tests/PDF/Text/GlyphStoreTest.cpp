#include "PDF/Text/GlyphStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory_resource>
#include <vector>

#include "PDF/Text/PageStorage.h"

namespace plx::PDF {
namespace {

GlyphRecord Numbered(uint32_t n) {
    GlyphRecord glyph;
    glyph.text_box = {double(n), 0, double(n) + 1, 1};
    glyph.char_index = n;
    glyph.unit = static_cast<char16_t>(n);
    return glyph;
}

// The numbers of the records in store order.
std::vector<uint32_t> Numbers(const GlyphStore& store) {
    std::vector<uint32_t> numbers;
    for (uint32_t i = 0; i < store.size(); ++i) numbers.push_back(store[i].char_index);
    return numbers;
}

TEST(GlyphStoreTest, KeepsRecordsInOrderAcrossChunksAndTurnsRangesRound) {
    constexpr uint32_t kChunk = GlyphStore::kChunkSize;
    struct Case {
        const char* name;
        uint32_t count;
        uint32_t first, end; // the range turned round
    };
    const Case cases[] = {
        {"empty", 0, 0, 0},
        {"one record", 1, 0, 1},
        {"a chunk but one", kChunk - 1, 3, 9},
        {"a full chunk", kChunk, 0, kChunk},
        {"across the first boundary", kChunk + 1, kChunk - 2, kChunk + 1},
        {"over two boundaries", 2 * kChunk + 3, 5, 2 * kChunk + 2},
    };
    // Chunks from the page storage, as the engine takes them, and from the heap.
    PageStorage storage;
    for (std::pmr::memory_resource* memory :
         {static_cast<std::pmr::memory_resource*>(&storage), std::pmr::get_default_resource()}) {
        GlyphStore store(memory);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            store.Clear();
            storage.Reset();
            std::vector<uint32_t> expected;
            for (uint32_t n = 0; n < c.count; ++n) {
                store.push_back(Numbered(n));
                expected.push_back(n);
            }
            ASSERT_EQ(c.count, store.size());
            EXPECT_EQ(expected, Numbers(store));
            store.Reverse(c.first, c.end);
            std::reverse(expected.begin() + c.first, expected.begin() + c.end);
            EXPECT_EQ(expected, Numbers(store));
            // A record is whole after the move: its box and unit went with its number.
            for (uint32_t i = 0; i < store.size(); ++i) {
                EXPECT_EQ(double(store[i].char_index), store[i].text_box.x1);
                EXPECT_EQ(static_cast<char16_t>(store[i].char_index), store[i].unit);
            }
        }
    }
}

} // namespace
} // namespace plx::PDF
