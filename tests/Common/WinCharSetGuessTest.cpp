/*
 * Checks a guess that maps UTF-16 text to a Windows charset number and flags the Unicode ranges
 * the text touches. Short strings pin the numbers and which rule beats which, one mixed string
 * pins the flags, and the last test checks the order of the range table itself.
 */
#include "Common/WinCharSetGuess.h"

#include <gtest/gtest.h>

#include <string>

using plx::Common::GuessWinCharSet;

// Rows with two scripts fix the precedence: U+3042 alone gives 128, but with U+3131 after it 129.
// One private use character turns "abc" from 1 to 0.
TEST(WinCharSetGuessTest, PicksTheCharSetByTheFirstRuleThatHolds) {
    struct Case {
        const char* name;
        std::u16string text;
        int32_t charset;
    } cases[] = {
        {"empty", u"", 0},
        {"ascii", u"abc", 1},
        {"latin-1", u"\u00E9", 1},
        {"punctuation", u"\u2014", 1},
        {"cyrillic", u"\u0416", 204},
        {"hiragana", u"\u3042", 128},
        {"ideograph", u"a\u4E00", 128},
        {"hangul", u"\uAC00", 129},
        {"hangul jamo over kana", u"\u3042\u3131", 129},
        {"bopomofo", u"\u3105", 136},
        {"hebrew", u"\u05D0", 177},
        {"arabic", u"\u0627", 178},
        {"greek", u"\u03B1", 161},
        {"thai", u"\u0E01", 222},
        {"latin extended-a in no list", u"\u0103", 1},
        {"central european", u"\u0150", 238},
        {"turkish", u"\u0131", 162},
        {"baltic", u"\u0101", 186},
        {"central european list first", u"\u015E", 238},
        {"vietnamese", u"a\u01B0", 163},
        {"vietnamese tone mark", u"a\u0309", 163},
        {"latin extended-b alone", u"\u0180", 0},
        {"private use wins", u"abc\uE000", 0},
        {"specials win", u"\u0416\uFFFD", 0},
        {"only a gap", u"\u0800", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.charset, GuessWinCharSet(c.text.data(), c.text.size()).charset);
    }
}

TEST(WinCharSetGuessTest, FlagsEveryRangeTheTextTouches) {
    const std::u16string text = u"a\u0416\u0800\uFFFF";
    const auto g = GuessWinCharSet(text.data(), text.size());
    // Four units give three flags, since U+0800 lies in a gap. Summing all flags also catches a
    // range flagged by mistake.
    int flagged = 0;
    for (uint8_t f : g.ranges) flagged += f;
    EXPECT_EQ(3, flagged);
    EXPECT_EQ(1, g.ranges[0]);
    EXPECT_EQ(1, g.ranges[8]);
    EXPECT_EQ(1, g.ranges[104]);
}

TEST(WinCharSetGuessTest, RangeTableIsSortedAndDisjoint) {
    for (size_t i = 0; i < plx::Common::kUnicodeRangeCount; ++i) {
        SCOPED_TRACE(i);
        const auto& r = plx::Common::kUnicodeRanges[i];
        EXPECT_LE(r.first, r.last);
        if (i > 0) {
            // Strictly less, so neighbours cannot share even an end point; gaps between them are
            // allowed.
            EXPECT_LT(plx::Common::kUnicodeRanges[i - 1].last, r.first);
        }
    }
}
