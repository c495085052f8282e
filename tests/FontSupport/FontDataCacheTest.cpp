/*
 * Exercises a cache that maps names to shared font programs and keeps their total size within a
 * byte budget by evicting the least recently used. Several names may lead to one program, which is
 * counted once and disappears under all of them together. The tests use tiny budgets so that each
 * total can be worked out by hand, and compare pointers, since programs made by the helper have
 * equal bytes.
 */
#include "FontSupport/FontDataCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plx::FT {
namespace {

std::shared_ptr<FontData> Data(size_t size) {
    // Size is what the budget counts; the fill byte has no bearing on the results.
    return std::make_shared<FontData>(std::vector<uint8_t>(size, 0x5A));
}

TEST(FontDataCacheTest, LeastRecentlyUsedProgramIsEvictedFirst) {
    // Both cases insert the same programs and differ in whether A is touched before the budget
    // overflows.
    struct Case {
        const char* what;
        bool look_up_a;
        bool a_kept;
        bool b_kept;
    };
    const Case cases[] = {
        {"A oldest", false, false, true},
        {"A looked up after B", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FontDataCache cache(100);
        auto a = Data(60);
        auto b = Data(40);
        cache.Insert("A", a);
        cache.Insert("B", b);
        EXPECT_EQ(100u, cache.GetTotal()); // equal to the budget: both stay
        EXPECT_EQ(2u, cache.GetHeldCount());
        if (c.look_up_a) {
            // A successful lookup counts as a use, so B becomes the oldest entry.
            EXPECT_EQ(a, cache.Lookup("A"));
        }
        // 100 + 10 exceeds the budget by 10. Untouched, A goes and 50 bytes remain; after the
        // lookup B goes and 70 remain.
        cache.Insert("C", Data(10));
        EXPECT_EQ(c.a_kept, cache.Lookup("A") != nullptr);
        EXPECT_EQ(c.b_kept, cache.Lookup("B") != nullptr);
        EXPECT_NE(nullptr, cache.Lookup("C"));
        EXPECT_EQ((c.a_kept ? 60u : 0u) + (c.b_kept ? 40u : 0u) + 10u, cache.GetTotal());
    }
}

TEST(FontDataCacheTest, EvictedProgramIsLostUnderEveryName) {
    FontDataCache cache(100);
    auto a = Data(60);
    cache.Insert("A", a);
    cache.Insert("A2", a);
    EXPECT_EQ(1u, cache.GetHeldCount());
    EXPECT_EQ(60u, cache.GetTotal()); // a second name adds no slot and no size
    EXPECT_EQ(a, cache.Lookup("A2"));
    cache.Insert("B", Data(50)); // 110 > 100: A goes
    EXPECT_EQ(nullptr, cache.Lookup("A"));
    EXPECT_EQ(nullptr, cache.Lookup("A2"));
    EXPECT_EQ(1u, cache.GetHeldCount());
    EXPECT_EQ(50u, cache.GetTotal());
    // The local pointer is the last owner, so neither a slot nor a leftover name still refers to
    // the program.
    EXPECT_EQ(1, a.use_count()); // the cache let go of it
}

TEST(FontDataCacheTest, ProgramLargerThanTheBudgetIsHeldAlone) {
    FontDataCache cache(100);
    cache.Insert("A", Data(30));
    cache.Insert("B", Data(30));
    auto big = Data(200);
    // 200 bytes can never fit in 100, so both others are evicted and the newcomer is kept
    // regardless; otherwise a large font could not be cached at all.
    cache.Insert("BIG", big);
    EXPECT_EQ(nullptr, cache.Lookup("A"));
    EXPECT_EQ(nullptr, cache.Lookup("B"));
    EXPECT_EQ(big, cache.Lookup("BIG"));
    EXPECT_EQ(200u, cache.GetTotal());
    EXPECT_EQ(1u, cache.GetHeldCount());
}

TEST(FontDataCacheTest, EmptyNameOrNullProgramIsIgnored) {
    FontDataCache cache(100);
    cache.Insert("", Data(10));
    cache.Insert("N", nullptr);
    EXPECT_EQ(0u, cache.GetHeldCount());
    EXPECT_EQ(nullptr, cache.Lookup(""));
    EXPECT_EQ(nullptr, cache.Lookup("N"));
    // A budget of zero is raised to 1.
    EXPECT_EQ(1u, FontDataCache(0).GetBudget());
}

TEST(FontDataCacheTest, RebindingANameDropsTheOldProgramAndRespectsTheBudget) {
    FontDataCache cache(100);
    auto a = Data(40);
    auto b = Data(40);
    auto c = Data(90);
    cache.Insert("A", a);
    cache.Insert("A-alias", a);
    cache.Insert("B", b);
    cache.Insert("A", c); // 40 + 90 > 100: B, the oldest other program, goes as well
    EXPECT_EQ(c, cache.Lookup("A"));
    // The alias was never rebound itself, but it led to the program that rebinding A threw out.
    EXPECT_EQ(nullptr, cache.Lookup("A-alias"));
    EXPECT_EQ(nullptr, cache.Lookup("B"));
    EXPECT_EQ(90u, cache.GetTotal());
    EXPECT_EQ(1u, cache.GetHeldCount());
}

TEST(FontDataCacheTest, RebindingToAProgramHeldUnderAnotherNameKeepsItOnce) {
    FontDataCache cache(1000);
    auto a = Data(40);
    auto b = Data(50);
    cache.Insert("A", a);
    cache.Insert("B", b);
    // Program a loses its name and its 40 bytes, while b gains a second name without being counted
    // again: 90 becomes 50.
    cache.Insert("A", b);
    EXPECT_EQ(b, cache.Lookup("A"));
    EXPECT_EQ(b, cache.Lookup("B"));
    EXPECT_EQ(1u, cache.GetHeldCount());
    EXPECT_EQ(50u, cache.GetTotal());
    // 50 + 980 is 1030, over the budget of 1000. Had b been counted twice, the total afterwards
    // would not come out at 980.
    cache.Insert("C", Data(980)); // evicts b once; both names go stale
    EXPECT_EQ(nullptr, cache.Lookup("A"));
    EXPECT_EQ(nullptr, cache.Lookup("B"));
    EXPECT_EQ(980u, cache.GetTotal());
}

TEST(FontDataCacheTest, ManySlotsGrowPastTheInlineStorageAndFreedSlotsAreReused) {
    FontDataCache cache(1000);
    std::vector<std::shared_ptr<FontData>> programs;
    for (int i = 0; i < 100; ++i) {
        programs.push_back(Data(10));
        // One hundred programs of 10 bytes fill the budget exactly, so nothing is evicted during
        // this loop.
        cache.Insert("F" + std::to_string(i), programs.back());
    }
    EXPECT_EQ(100u, cache.GetHeldCount());
    EXPECT_EQ(1000u, cache.GetTotal());
    // Each new program of 10 bytes pushes out exactly the oldest one.
    for (int i = 100; i < 150; ++i) {
        cache.Insert("F" + std::to_string(i), Data(10));
        // F100 pushes out F0, F101 pushes out F1, and so on. Looking up a name that is gone does
        // not disturb the order of the others.
        EXPECT_EQ(nullptr, cache.Lookup("F" + std::to_string(i - 100)));
        EXPECT_EQ(100u, cache.GetHeldCount());
    }
    // After 50 evictions F50 to F149 remain, so F99 must still lead to its original program even
    // though slots around it were reused.
    EXPECT_EQ(programs[99], cache.Lookup("F99"));
}

} // namespace
} // namespace plx::FT
