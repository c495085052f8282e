/*
 * Checks the two glyph-name tables and the lookups over them. The tables are walked directly, for
 * strict name order and for how many code units the entries hold. The lookups are driven by name:
 * GlyphNameToUnicode gives the whole string of a name, while GlyphNameToCodeUnit reports success
 * and hands back a single unit through its last argument, with a flag that brings in the
 * ZapfDingbats names.
 */
#include "PDF/Font/GlyphList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace plx::PDF::Fnt {
namespace {

size_t UnitCount(const GlyphListEntry& e) {
    size_t n = 0;
    // The bound is tested before the unit is read, so an entry that fills all four units, such as
    // rehyehaleflamarabic, is counted without needing a zero after them.
    while (n < 4 && e.units[n] != 0) {
        ++n;
    }
    return n;
}

TEST(GlyphListTest, ListsAreSortedByteWiseAndHaveTheExpectedShape) {
    size_t by_len[5] = {};
    for (size_t i = 0; i < kGlyphListSize; ++i) {
        ++by_len[UnitCount(kGlyphList[i])];
        if (i > 0) {
            // Strictly less, so a repeated name fails as well as a misplaced one.
            ASSERT_LT(std::strcmp(kGlyphList[i - 1].name, kGlyphList[i].name), 0) << i;
        }
    }
    // With no empty entry, the counts below also fix the table's size: 4200 + 76 + 4 + 1 = 4281.
    EXPECT_EQ(0u, by_len[0]);
    EXPECT_EQ(4200u, by_len[1]);
    EXPECT_EQ(76u, by_len[2]);
    EXPECT_EQ(4u, by_len[3]);
    EXPECT_EQ(1u, by_len[4]);
    for (size_t i = 1; i < kZapfDingbatsGlyphListSize; ++i) {
        ASSERT_LT(std::strcmp(kZapfDingbatsGlyphList[i - 1].name, kZapfDingbatsGlyphList[i].name),
                  0);
    }
}

TEST(GlyphListTest, GlyphNameToUnicode) {
    struct Case {
        const char* name;
        std::u32string expected;
    };
    const Case cases[] = {
        {"A", U"A"},
        {"space", U" "},
        {"Asmall", U"\uF761"},
        {"commaaccent", U"\uF6C3"},
        {"dalethatafpatah", U"\u05D3\u05B2"},
        {"lamedholamdagesh", U"\u05DC\u05B9\u05BC"},
        {"rehyehaleflamarabic", U"\u0631\uFEF3\uFE8E\u0644"},
        {"Euro", U"\u20AC"},
        {"uni0041", U""}, // not a glyph-list name; simple fonts decode these themselves
        {"u1F600", U""},
        {"a1", U""}, // ZapfDingbats names are in their own list
        {"", U""},
        {"zzzz", U""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, GlyphNameToUnicode(c.name));
    }
    EXPECT_EQ(U"", GlyphNameToUnicode(nullptr));
}

TEST(GlyphListTest, CodeUnitLookupSearchesZapfDingbatsListFirstForThatFont) {
    struct Case {
        const char* name;
        bool zapf;
        bool found;
        uint16_t unit;
    };
    const Case cases[] = {
        {"a1", true, true, 0x2701},
        {"a35", true, true, 0x2605},
        {"a71", true, true, 0x25CF},
        {"a120", true, true, 0x2460},
        {"a161", true, true, 0x2192},
        {"a206", true, true, 0x2770},
        {"a80", true, false, 0},
        {"a113", true, false, 0},
        {"a1", false, false, 0},
        {"space", true, true, 0x0020},
        {"dalethatafpatah", false, true, 0x05D3},
        {"nosuchglyph", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A marker no case expects, which shows that a failed lookup leaves the caller's variable
        // untouched. For a name with several units only the first comes back: dalethatafpatah
        // gives 0x05D3 and drops 0x05B2.
        uint16_t unit = 0xBEEF;
        EXPECT_EQ(c.found, GlyphNameToCodeUnit(c.name, c.zapf, unit));
        EXPECT_EQ(c.found ? c.unit : 0xBEEF, unit);
    }
}

TEST(GlyphListTest, ZapfDingbatsListFollowsTheDingbatRuns) {
    // a6-a10 map to U+271D..2721 and a130-a160 to U+2776..2794.
    for (int i = 6; i <= 10; ++i) {
        uint16_t unit = 0;
        ASSERT_TRUE(GlyphNameToCodeUnit(("a" + std::to_string(i)).c_str(), true, unit));
        EXPECT_EQ(0x271D + (i - 6), unit);
    }
    for (int i = 130; i <= 160; ++i) {
        uint16_t unit = 0;
        ASSERT_TRUE(GlyphNameToCodeUnit(("a" + std::to_string(i)).c_str(), true, unit));
        // For example, a160 must give 0x2776 + 30 = 0x2794, the end of the run.
        EXPECT_EQ(0x2776 + (i - 130), unit);
    }
}

} // namespace
} // namespace plx::PDF::Fnt
