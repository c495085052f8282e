/*
 * Decodes complete UTF-16 texts one code point at a time and compares the results. Valid surrogate
 * pairs are joined under any policy, while an unpaired surrogate is kept, replaced by U+FFFD or
 * reported as kNoCodePoint.
 */
#include "Common/Utf16.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using plx::Common::kNoCodePoint;
using plx::Common::LoneSurrogate;
using plx::Common::NextCodePoint;

std::vector<char32_t> DecodeAllUnits(const std::u16string& units, LoneSurrogate lone) {
    std::vector<char32_t> out;
    // The loop has no step of its own: NextCodePoint advances i, by two units for a pair and by
    // one for a lone surrogate.
    for (size_t i = 0; i < units.size();) out.push_back(NextCodePoint(units.data(), units.size(), i, lone));
    return out;
}

TEST(Utf16Test, NextCodePointJoinsPairsAndAppliesTheLonePolicy) {
    // Dropping still returns one value for the lone unit, so a caller must skip kNoCodePoint
    // itself.
    const char32_t kDrop = kNoCodePoint;
    struct Case {
        const char* name;
        std::u16string units;
        LoneSurrogate lone;
        // In the last row D800 is replaced alone, then D801 DC01 joins to 0x10000 + 0x400 + 1 =
        // 0x10401.
        std::vector<char32_t> expected;
    } cases[] = {
        {"plain BMP", u"a\u00E9", LoneSurrogate::e_drop, {U'a', 0xE9}},
        {"pair joined", u"\xD83D\xDE00", LoneSurrogate::e_drop, {0x1F600}},
        {"lowest and highest pair", u"\xD800\xDC00\xDBFF\xDFFF", LoneSurrogate::e_drop,
         {0x10000, 0x10FFFF}},
        {"lone high kept, next unit survives", u"\xD800" u"a", LoneSurrogate::e_keep, {0xD800, U'a'}},
        {"lone high replaced", u"\xD800" u"a", LoneSurrogate::e_replace, {0xFFFD, U'a'}},
        {"lone high dropped", u"\xD800" u"a", LoneSurrogate::e_drop, {kDrop, U'a'}},
        {"lone low kept", u"\xDC00", LoneSurrogate::e_keep, {0xDC00}},
        {"lone low replaced", u"\xDC00", LoneSurrogate::e_replace, {0xFFFD}},
        {"high at the end", u"a\xDBFF", LoneSurrogate::e_replace, {U'a', 0xFFFD}},
        {"two highs then a low", u"\xD800\xD801\xDC01", LoneSurrogate::e_replace, {0xFFFD, 0x10401}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, DecodeAllUnits(c.units, c.lone));
    }
}

} // namespace
