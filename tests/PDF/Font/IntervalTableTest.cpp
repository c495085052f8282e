/*
 * Compares IntervalTable with a plain linear search that serves as the model of the right answer.
 * Intervals go in through Add, Finish closes the table, and only then is it queried with Find.
 * Both bounds of an interval belong to it, and where intervals overlap the one entered first wins.
 * The tests feed hand-picked overlaps and a large generated set through the same comparison.
 */
#include "PDF/Font/IntervalTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace plx::PDF::Fnt {
namespace {

struct EnteredInterval {
    uint32_t low, high;
    int value;
};

// What a lookup must give: the first interval entered that holds the key.
std::optional<int> FirstIntervalHolding(const std::vector<EnteredInterval>& entered, uint32_t key) {
    // A reversed interval such as 9 to 2 can't pass both comparisons, so it holds no key.
    for (const EnteredInterval& e : entered)
        if (e.low <= key && key <= e.high) return e.value;
    return std::nullopt;
}

IntervalTable<int> BuildIntervalTable(const std::vector<EnteredInterval>& entered) {
    IntervalTable<int> table;
    // The order of these calls is the priority: an earlier interval hides a later one where they
    // overlap.
    for (const EnteredInterval& e : entered) table.Add(e.low, e.high, e.value);
    table.Finish();
    return table;
}

// Every key of `keys` finds what the first interval holding it says, and the table's
// intervals are sorted and disjoint.
void ExpectFirstEnteredWins(const std::vector<EnteredInterval>& entered,
                            const std::vector<uint32_t>& keys) {
    const IntervalTable<int> table = BuildIntervalTable(entered);
    for (uint32_t key : keys) {
        SCOPED_TRACE(key);
        const auto* found = table.Find(key);
        const std::optional<int> want = FirstIntervalHolding(entered, key);
        // Stops here on a mismatch, because the next line reads through the pointer whenever a
        // value is wanted.
        ASSERT_EQ(want.has_value(), found != nullptr);
        if (want) EXPECT_EQ(*want, found->value);
    }
    const auto& intervals = table.GetIntervals();
    for (size_t i = 1; i < intervals.size(); ++i)
        EXPECT_LT(intervals[i - 1].high, intervals[i].low);
}

TEST(IntervalTableTest, OverlappingIntervalsKeepTheFirstEnteredForEveryKey) {
    struct Case {
        const char* name;
        std::vector<EnteredInterval> entered;
    };
    // In the second case, key 5 keeps value 1 and keys 8 and 9 keep value 2, so the wide interval
    // is left with 0 to 4, 6 to 7 and 10 to 20.
    const std::vector<Case> cases = {
        {"disjoint, out of order", {{20, 29, 1}, {0, 9, 2}, {10, 19, 3}}},
        {"later wider interval fills the gaps around", {{5, 5, 1}, {8, 9, 2}, {0, 20, 3}}},
        {"later interval inside an earlier one is hidden", {{0, 20, 1}, {5, 6, 2}}},
        {"partial overlaps on both sides", {{10, 20, 1}, {5, 12, 2}, {18, 30, 3}, {0, 40, 4}}},
        {"the same interval twice", {{3, 7, 1}, {3, 7, 2}}},
        {"reversed interval holds nothing", {{9, 2, 1}, {0, 4, 2}}},
        {"top of the key range", {{0xFFFFFFF0u, 0xFFFFFFFFu, 1}, {0xFFFFFF00u, 0xFFFFFFFFu, 2}}},
        {"whole key range after a point", {{7, 7, 1}, {0, 0xFFFFFFFFu, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> keys;
        for (uint32_t k = 0; k <= 45; ++k) keys.push_back(k);
        // Runs up to 0xFFFFFFFF and ends when the increment wraps to 0; a test against the largest
        // key would never turn false. It starts 16 keys below 0xFFFFFF00, so misses under that
        // interval are checked too.
        for (uint32_t k = 0xFFFFFEF0u; k != 0; ++k) keys.push_back(k);
        ExpectFirstEnteredWins(c.entered, keys);
    }
}

TEST(IntervalTableTest, ManyCrossingIntervalsAgreeWithTheFirstIntervalHoldingOne) {
    // Small pieces first, then ever wider intervals over them, then narrow ones again: the
    // layout of a ToUnicode CMap whose ranges overlap.
    std::vector<EnteredInterval> entered;
    int value = 0;
    for (uint32_t k = 0; k < 200; k += 3) entered.push_back({k, k, value++});
    // The first loop used values 0 to 66, so the interval 99 to 102 made here has value 67. It
    // wins key 100, while key 102 stays with the single-key interval entered before it.
    for (uint32_t w = 1; w < 60; ++w) entered.push_back({100 - w, 100 + w * 2, value++});
    // The widest interval above is 41 to 218, so the piece 217 to 221 shows only from 219 on.
    for (uint32_t k = 0; k < 300; k += 7) entered.push_back({k, k + 4, value++});
    std::vector<uint32_t> keys;
    for (uint32_t k = 0; k < 320; ++k) keys.push_back(k);
    ExpectFirstEnteredWins(entered, keys);
}

} // namespace
} // namespace plx::PDF::Fnt
