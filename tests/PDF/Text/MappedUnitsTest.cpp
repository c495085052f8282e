/*
 * Checks the rewriting of a few UTF-16 units in place, and the test for right-to-left codes at the
 * edges of its ranges.
 */
#include "PDF/Text/MappedUnits.h"

#include <gtest/gtest.h>

#include <string>

TEST(MappedUnitsTest, RightToLeftMappingsAreReversedWholeAndBrokenPairsReplaced) {
    struct Case {
        const char* name;
        std::u16string in, out;
    } cases[] = {
        {"left to right", u"ffi", u"ffi"},
        {"lam with joiner keeps the letter", u"\u0644\u200D", u"\u200D\u0644"},
        {"lam alef", u"\u0644\u0627", u"\u0627\u0644"},
        {"single right-to-left unit", u"\u05D0", u"\u05D0"},
        {"pair kept in order", u"\u05D0\U0001D11E", u"\U0001D11E\u05D0"},
        {"high surrogate cut off", u"a\xD834", u"a\uFFFD"},
        {"lone low surrogate", u"\xDD1E" u"b", u"\uFFFDb"},
        {"whole pair", u"\U0001D11E", u"\U0001D11E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The call writes through the pointer, so it gets a copy of the const case. It cannot
        // change the length: a lone surrogate half becomes exactly one U+FFFD.
        std::u16string units = c.in;
        plx::PDF::PrepareMappedUnits(units.data(), static_cast<int>(units.size()));
        EXPECT_EQ(c.out, units);
    }
}

TEST(MappedUnitsTest, RightToLeftRanges) {
    // First and last codes of four ranges; the loop below takes their outer neighbours, such as
    // 0x058F and 0x0700 around 0x0590 to 0x06FF, so a bound off by one fails.
    for (char16_t u : {0x0590, 0x06FF, 0x0750, 0x077F, 0xFB50, 0xFDFF, 0xFE70, 0xFEFF})
        EXPECT_TRUE(plx::PDF::IsRightToLeftCode(u)) << int(u);
    for (char16_t u : {0x058F, 0x0700, 0x074F, 0x0780, 0xFB4F, 0xFE00, 0xFE6F, 0xFF00, 0x41})
        EXPECT_FALSE(plx::PDF::IsRightToLeftCode(u)) << int(u);
}
