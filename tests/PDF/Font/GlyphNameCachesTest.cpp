/*
 * Exercises two shared maps, one from glyph name to Mac Roman code and one from Unicode value to
 * glyph name. Each is filled when first requested and emptied by ClearGlyphNameCaches, so the
 * fixture clears them after each test to keep one test's maps from serving the next. The cases
 * cover which entry wins a clash, rebuilding after a clear, and first requests from several
 * threads.
 */
#include "PDF/Font/GlyphNameCaches.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace plx::PDF::Fnt {
namespace {

class GlyphNameCachesTest : public ::testing::Test {
protected:
    void TearDown() override { ClearGlyphNameCaches(); }
};

TEST_F(GlyphNameCachesTest, MacRomanMapKeepsTheLowerCodeOfARepeatedName) {
    const MacRomanCodeMap& map = GetMacRomanCodeMap();
    EXPECT_EQ(222u, map.size()); // 223 named codes, "space" twice
    EXPECT_EQ(32, map.at("space"));
    EXPECT_EQ(240, map.at("apple"));
    EXPECT_EQ(128, map.at("Adieresis"));
    EXPECT_EQ(0u, map.count("Euro"));
}

TEST_F(GlyphNameCachesTest, UnicodeMapKeepsTheAlphabeticallyFirstName) {
    const UnicodeToGlyphNameMap& map = GetUnicodeToGlyphNameMap();
    EXPECT_STREQ("space", map.at(0x0020));
    EXPECT_STREQ("A", map.at(0x0041));
    EXPECT_STREQ("Delta", map.at(0x2206)); // before "increment"
    EXPECT_STREQ("Asmall", map.at(0xF761));
    EXPECT_EQ(0u, map.count(0x0000));
}

TEST_F(GlyphNameCachesTest, ClearEmptiesAndTheNextRequestRebuilds) {
    EXPECT_FALSE(GetMacRomanCodeMap().empty());
    EXPECT_FALSE(GetUnicodeToGlyphNameMap().empty());
    ClearGlyphNameCaches();
    EXPECT_EQ(32, GetMacRomanCodeMap().at("space"));
    EXPECT_STREQ("space", GetUnicodeToGlyphNameMap().at(0x20));
}

TEST_F(GlyphNameCachesTest, ConcurrentFirstRequestsBuildOnce) {
    // Starts from empty maps, so that the threads compete to build them.
    ClearGlyphNameCaches();
    std::vector<std::thread> threads;
    // Sized before the threads start: each writes only its own element, so the vector needs no
    // lock.
    std::vector<size_t> sizes(8);
    for (size_t i = 0; i < sizes.size(); ++i) {
        threads.emplace_back([&sizes, i] {
            sizes[i] = (i % 2 ? GetMacRomanCodeMap().size() : GetUnicodeToGlyphNameMap().size());
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    for (size_t i = 0; i < sizes.size(); ++i) {
        EXPECT_EQ(i % 2 ? 222u : GetUnicodeToGlyphNameMap().size(), sizes[i]);
    }
}

} // namespace
} // namespace plx::PDF::Fnt
