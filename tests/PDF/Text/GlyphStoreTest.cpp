#include "PDF/Text/GlyphStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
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

// The origins along y of the records from `first` on, read in order.
std::vector<double> Origins(const GlyphStore& store, uint32_t first) {
    std::vector<double> origins;
    GlyphStore::YWalk walk(store, first);
    for (uint32_t i = first; i < store.size(); ++i) origins.push_back(walk.At(i));
    return origins;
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
    // The store keeps the characters' origins along y where they change: on one line, on
    // lines of a few records, and in vertical text where each record has its own.
    const uint32_t line_lengths[] = {~0u, 3, 1};
    // Chunks from the page storage, as the engine takes them, and from the heap.
    PageStorage storage;
    for (std::pmr::memory_resource* memory :
         {static_cast<std::pmr::memory_resource*>(&storage), std::pmr::get_default_resource()}) {
        GlyphStore store(memory);
        for (const Case& c : cases) {
            for (uint32_t line : line_lengths) {
                SCOPED_TRACE(testing::Message() << c.name << ", lines of " << line);
                store.Clear();
                storage.Reset();
                std::vector<uint32_t> expected;
                std::vector<double> origins;
                for (uint32_t n = 0; n < c.count; ++n) {
                    origins.push_back(-2.5 * (n / line));
                    store.push_back(Numbered(n), origins.back());
                    expected.push_back(n);
                }
                ASSERT_EQ(c.count, store.size());
                EXPECT_EQ(expected, Numbers(store));
                EXPECT_EQ(origins, Origins(store, 0));
                const double last_origin = origins.empty() ? 1.0 : origins.back();
                store.Reverse(c.first, c.end);
                std::reverse(expected.begin() + c.first, expected.begin() + c.end);
                std::reverse(origins.begin() + c.first, origins.begin() + c.end);
                EXPECT_EQ(expected, Numbers(store));
                // A record is whole after the move: its box, unit and origin went with its
                // number, read from the start and from within the store.
                for (uint32_t i = 0; i < store.size(); ++i) {
                    EXPECT_EQ(double(store[i].char_index), store[i].text_box.x1);
                    EXPECT_EQ(static_cast<char16_t>(store[i].char_index), store[i].unit);
                }
                EXPECT_EQ(origins, Origins(store, 0));
                for (uint32_t from : {c.first, c.first + 1, c.end}) {
                    if (from > c.count) continue;
                    EXPECT_EQ(std::vector<double>(origins.begin() + from, origins.end()),
                              Origins(store, from));
                }
                // A record added after the turn follows the record that is now last.
                store.push_back(Numbered(c.count), last_origin);
                origins.push_back(last_origin);
                EXPECT_EQ(origins, Origins(store, 0));
            }
        }
    }
}

// Runs keep their glyph and page matrices in the store by position: every run must get its
// own matrices back, to the bit, however the runs before it shared theirs, and a new page
// starts over.
TEST(GlyphStoreTest, KeepsEachRunsMatricesOnce) {
    GlyphStore store;
    const Common::Matrix2D size10(0.01, 0, 0, -0.01, 0, 0), size12(0.012, 0, 0, -0.012, 0, 0);
    const Common::Matrix2D negative_zero(0.01, -0.0, 0, -0.01, 0, 0);
    struct Step {
        const char* name;
        Common::Matrix2D base;
        uint64_t serial;
        uint32_t expected; // the position handed out, for either matrix
    };
    const Step steps[] = {
        {"first run", size10, 1, 0},
        {"same state", size10, 1, 0},
        {"state set again to the same matrix", size10, 2, 0},
        {"another size", size12, 3, 1},
        {"back to the first size", size10, 4, 2},
        {"a zero of the other sign", negative_zero, 5, 3},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(step.expected, store.KeepGlyphBase(step.base, step.serial));
        EXPECT_EQ(step.expected, store.KeepPageMatrix(step.base));
    }
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const Common::Matrix2D& kept = store.GetGlyphBase(step.expected);
        EXPECT_EQ(0, std::memcmp(&kept, &step.base, sizeof kept));
        const Common::Matrix2D& page = store.GetPageMatrix(step.expected);
        EXPECT_EQ(0, std::memcmp(&page, &step.base, sizeof page));
    }
    // A new page: the state's serial goes on, the store's positions start again.
    store.Clear();
    EXPECT_EQ(0u, store.KeepGlyphBase(size12, 5));
    EXPECT_EQ(0.012, store.GetGlyphBase(0).m_a);
    EXPECT_EQ(0u, store.KeepPageMatrix(size10));
    EXPECT_EQ(0.01, store.GetPageMatrix(0).m_a);
}

TEST(GlyphStoreTest, SettingsOfARunTakenInAreForgottenOnlyWhenLastAndItsOwn) {
    // Runs placed letter by letter each with a text matrix of its own: the held run's
    // settings come first, the next run's after them.
    const Common::Matrix2D here(10, 0, 0, 10, 100, 700), there(10, 0, 0, 10, 107, 700),
        elsewhere(10, 0, 0, 10, 300, 700);
    struct Case {
        const char* name;
        Common::Matrix2D next_page;
        uint8_t next_red;
        bool kept_after; // another run's settings kept after the next run's
        bool forgotten;  // the next run's settings go: a run drawn as the held one shares its
        uint32_t new_matrix_at;
    } cases[] = {
        // The next run's page matrix goes with its settings.
        {"its own page matrix", there, 0, false, true, 1},
        // The held run's page matrix stays.
        {"the held run's page matrix, another colour", here, 5, false, true, 1},
        {"not the last settings", there, 0, true, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GlyphStore store;
        const auto keep = [&](const Common::Matrix2D& page, uint8_t red) {
            return store.KeepRunSettings({nullptr, 0, store.KeepPageMatrix(page), {red, 0, 0}});
        };
        const uint32_t held = keep(here, 0);
        const uint32_t next = keep(c.next_page, c.next_red);
        if (c.kept_after) keep(there, 9);
        store.ForgetLastRunSettings(next, held);
        EXPECT_EQ(c.forgotten, keep(here, 0) == held);
        EXPECT_EQ(c.new_matrix_at, store.KeepPageMatrix(elsewhere));
    }
    // The held run's own settings never go.
    GlyphStore store;
    const uint32_t held = store.KeepRunSettings({nullptr, 0, store.KeepPageMatrix(here), {}});
    store.ForgetLastRunSettings(held, held);
    EXPECT_EQ(1u, store.KeepPageMatrix(elsewhere));
}

} // namespace
} // namespace plx::PDF
