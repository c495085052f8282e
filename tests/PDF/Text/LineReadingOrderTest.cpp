#include "PDF/Text/LineReadingOrder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using plx::PDF::LineReadingOrder;
using plx::PDF::LineWordSpan;

namespace {

// The words of a line whose separators are single blanks.
std::vector<LineWordSpan> SplitWords(std::u16string_view line) {
    std::vector<LineWordSpan> words;
    uint32_t begin = 0;
    for (uint32_t i = 0; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == u' ') {
            words.push_back({begin, i});
            begin = i + 1;
        }
    }
    return words;
}

// The line as the order gives it, its words parted by blanks.
std::u16string Reading(const LineReadingOrder& order, const std::vector<LineWordSpan>& words) {
    std::u16string out;
    size_t j = 0;
    for (uint32_t w : order.GetWordOrder()) {
        if (!out.empty()) out += u' ';
        const size_t n = words[w].end - words[w].begin;
        out.append(order.GetUnits().data() + j, n);
        j += n;
    }
    return out;
}

} // namespace

TEST(LineReadingOrderTest, LinesWithoutRightToLeftLettersStandAsTheyAre) {
    const std::u16string lines[] = {
        u"", u"Hello world", u"\u4E2D\u6587 \u30C6\u30AD\u30B9\u30C8", u"\u03A9\u03BC 42",
        // Arabic-Indic digits and marks are no letters that read right to left.
        u"\u0661\u0662\u0663 \u064E", u"\U0001F600 (x)"};
    for (const std::u16string& line : lines) {
        SCOPED_TRACE(std::string(line.begin(), line.end()));
        EXPECT_FALSE(LineReadingOrder::HoldsRightToLeft(line));
    }
}

TEST(LineReadingOrderTest, TheScanFindsAHebrewLetterAtAnyPlace) {
    // Units just below U+0590 and far above it that read left to right, with one alef at
    // each place of lines of every length around the scan's steps of four units.
    for (const char16_t filler : {u'a', u'\u058F', u'\u4E2D', u'\uFFFF'}) {
        for (size_t n = 1; n <= 9; ++n) {
            const std::u16string line(n, filler);
            EXPECT_FALSE(LineReadingOrder::HoldsRightToLeft(line));
            for (size_t at = 0; at < n; ++at) {
                SCOPED_TRACE(testing::Message() << int(filler) << " " << n << " " << at);
                std::u16string with = line;
                with[at] = u'\u05D0';
                EXPECT_TRUE(LineReadingOrder::HoldsRightToLeft(with));
            }
        }
    }
}

TEST(LineReadingOrderTest, TheScanJoinsSurrogatePairsAndPassesLoneHalvesOver) {
    // U+10900, a Phoenician letter, reads right to left only as the pair joined; a lone
    // half of it is no letter at all.
    struct Case {
        std::u16string line;
        bool right_to_left;
    } cases[] = {{u"a \U00010900", true},
                 {u"\U00010900b", true},
                 {u"a \xD802", false},
                 {u"\xDD00 a", false},
                 {u"\xDD00\xD802", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.line.size() << " units");
        EXPECT_EQ(c.right_to_left, LineReadingOrder::HoldsRightToLeft(c.line));
    }
}

TEST(LineReadingOrderTest, RightToLeftLinesReadInLogicalOrder) {
    struct Case {
        const char* name;
        std::u16string page;    // as the glyphs stand, left to right
        std::u16string reading; // as it is read
    } cases[] = {
        {"arabic presentation forms", u"\uFE94\uFEF4\uFE91\uFEAE\uFECC\uFEDF\u0627",
         u"\u0627\uFEDF\uFECC\uFEAE\uFE91\uFEF4\uFE94"},
        {"hebrew words", u"\u05DD\u05D5\u05DC\u05E9 \u05DD\u05DC\u05D5\u05E2",
         u"\u05E2\u05D5\u05DC\u05DD \u05E9\u05DC\u05D5\u05DD"},
        {"digits keep their order", u"42 \u062F\u062F\u0639\u0644\u0627",
         u"\u0627\u0644\u0639\u062F\u062F 42"},
        {"a latin word and digits keep their order",
         u"\u062F\u064A\u062F\u062C\u0644\u0627 Linux 2024 \u0645\u0627\u0638\u0646",
         u"\u0646\u0638\u0627\u0645 Linux 2024 \u0627\u0644\u062C\u062F\u064A\u062F"},
        {"a hebrew word in a latin line", u"the word \u05DD\u05D5\u05DC\u05E9 here",
         u"the word \u05E9\u05DC\u05D5\u05DD here"},
        {"brackets are mirrored back", u"(4)(\u05D1)15 \u05E3\u05D9\u05E2\u05E1",
         u"\u05E1\u05E2\u05D9\u05E3 15(\u05D1)(4)"},
        {"a mark follows its letter again", u"\u05BC\u05D0", u"\u05D0\u05BC"},
        // The mark stands before its letter at the left edge of the word: it goes with it,
        // not with the latin text beside it.
        {"a mark at the edge of a word in a latin line", u"the verb \u064E\u0646\u064A now",
         u"the verb \u064A\u0646\u064E now"},
        // The algorithm reads "say \u201C\u05D2\u05D3 \u05D0\u05D1\u201D now": the words
        // keep that order, each with the quotation mark that clings to it.
        {"quoted words in a latin line", u"say \u201C\u05D1\u05D0 \u05D3\u05D2\u201D now",
         u"say \u05D2\u05D3\u201D \u201C\u05D0\u05D1 now"},
        {"characters beyond the basic plane stay whole", u"\U00010901\U00010900 x",
         u"x \U00010900\U00010901"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<LineWordSpan> words = SplitWords(c.page);
        EXPECT_TRUE(LineReadingOrder::HoldsRightToLeft(c.page));
        LineReadingOrder order;
        ASSERT_TRUE(order.Order(c.page, words));
        EXPECT_EQ(c.reading, Reading(order, words));
    }
}

TEST(LineReadingOrderTest, MarksDrawnAfterTheirLetterReadAfterIt) {
    struct Case {
        const char* name;
        std::u16string page;                 // as the glyphs stand, left to right
        std::vector<uint32_t> after_letters; // the marks drawn after their letter
        std::u16string reading;
    } cases[] = {
        // \u062A\u064E\u0642\u0631\u064E\u0626\u0650\u064A\u0646\u064E turned round
        // cluster by cluster, each mark after its letter.
        {"a word with its vowel marks in a latin line",
         u"The verb \u0646\u064E\u064A\u0626\u0650\u0631\u064E\u0642\u062A\u064E means",
         {10, 13, 15, 18},
         u"The verb \u062A\u064E\u0642\u0631\u064E\u0626\u0650\u064A\u0646\u064E means"},
        {"two marks after one letter",
         u"\u0647\u0644\u0651\u064E",
         {2, 3},
         u"\u0644\u0651\u064E\u0647"},
        // A position that holds no mark, or a mark whose letter is in another word, is
        // passed over.
        {"no mark where noted", u"\u0647\u0644 \u064E\u0628", {1, 3}, u"\u0628\u064E \u0644\u0647"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<LineWordSpan> words = SplitWords(c.page);
        LineReadingOrder order;
        ASSERT_TRUE(order.Order(c.page, words, c.after_letters));
        EXPECT_EQ(c.reading, Reading(order, words));
    }
}

TEST(LineReadingOrderTest, WordsMoveWholeWithTheirUnitsSources) {
    // "Linux 2024" stays where it is in the middle; the Arabic words swap ends and turn round.
    const std::u16string page = u"\u062F\u064A\u062F Linux 2024 \u0645\u0627\u0638\u0646";
    const std::vector<LineWordSpan> words = SplitWords(page);
    LineReadingOrder order;
    ASSERT_TRUE(order.Order(page, words));
    EXPECT_EQ((std::vector<uint32_t>{3, 1, 2, 0}), order.GetWordOrder());
    EXPECT_EQ((std::vector<uint32_t>{18, 17, 16, 15, 4, 5, 6, 7, 8, 10, 11, 12, 13, 2, 1, 0}),
              order.GetSources());

    // A word that mixes scripts keeps its units together, where its first letter goes.
    const std::u16string mixed = u"xyz ab\u05D0 \u05D1\u05D2";
    const std::vector<LineWordSpan> mixed_words = SplitWords(mixed);
    ASSERT_TRUE(order.Order(mixed, mixed_words));
    EXPECT_EQ(u"xyz ab\u05D0 \u05D2\u05D1", Reading(order, mixed_words));
}

TEST(LineReadingOrderTest, LinesThatReadAsTheyStandOrCannotBeSplitAreLeftAlone) {
    LineReadingOrder order;
    // One right-to-left letter among left-to-right words reads the same either way.
    EXPECT_FALSE(order.Order(u"a \u05D0 b", SplitWords(u"a \u05D0 b")));
    // Words that overlap or reach past the line are not the engine's: nothing is moved.
    const std::u16string line = u"\u05D0\u05D1 \u05D2";
    EXPECT_FALSE(order.Order(line, {{0, 2}, {1, 4}}));
    EXPECT_FALSE(order.Order(line, {{0, 2}, {3, 9}}));
}
