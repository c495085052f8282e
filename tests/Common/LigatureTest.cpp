/*
 * Passes ExpandLigature one UTF-16 unit, an out pointer and the unit's offset from 0xFB00, then
 * checks the returned length and the text that the out pointer addresses.
 */
#include "Common/Ligature.h"

#include <gtest/gtest.h>

#include <string>

using plx::Common::ExpandLigature;

TEST(LigatureTest, ExpandsLatinAndArmenianLigatures) {
    struct Case {
        char16_t ligature;
        std::u16string letters;
    } cases[] = {
        {0xFB00, u"ff"},           {0xFB01, u"fi"},           {0xFB02, u"fl"},
        {0xFB03, u"ffi"},          {0xFB04, u"ffl"},          {0xFB05, u"\u017Ft"},
        {0xFB06, u"st"},           {0xFB13, u"\u0574\u0576"}, {0xFB14, u"\u0574\u0565"},
        {0xFB15, u"\u0574\u056B"}, {0xFB16, u"\u057E\u0576"}, {0xFB17, u"\u0574\u056D"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ligature));
        const char16_t* out = nullptr;
        const int n = ExpandLigature(&c.ligature, &out, c.ligature - 0xFB00);
        EXPECT_EQ(c.letters, std::u16string(out, n));
    }
}

TEST(LigatureTest, CodesWithoutLettersGiveTheUnitItself) {
    // 7, 0x10 and 0x12 fall in the gap between 0xFB06 and 0xFB13; -1 and 24 lie just outside the
    // offsets 0 to 23.
    for (int index : {7, 0x10, 0x12, -1, 24}) {
        SCOPED_TRACE(index);
        const char16_t unit = static_cast<char16_t>(0xFB00 + index);
        const char16_t* out = nullptr;
        EXPECT_EQ(1, ExpandLigature(&unit, &out, index));
        // Addresses are compared, not values: the result points at the caller's own unit, so it is
        // valid only while that unit lives.
        EXPECT_EQ(&unit, out);
    }
}
