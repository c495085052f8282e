#include "PDF/Text/TextResultBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PDF/TextExtractor.h"

using plx::PDF::Box;
using plx::PDF::TextExtractor;
using plx::PDF::TextResultBuilder;

namespace {

const uint8_t kBlack[3] = {0, 0, 0};
const uint8_t kRed[3] = {255, 0, 0};

// Adds the units of `word` as glyphs 5 wide from `x`, each one a glyph.
void AddGlyphs(TextResultBuilder& out, const std::u16string& word, double& x,
               const uint8_t* color = kBlack, double size = 10) {
    for (char16_t c : word) {
        const Box box{x, 0, x + 5, 10};
        out.AddChar(c, box, {x, 0, x + 5, 0, x + 5, 10, x, 10}, nullptr, size, color);
        x += 5;
    }
}

// One line of words, simple or with quadrilaterals.
void AddLine(TextResultBuilder& out, const std::vector<std::u16string>& words, bool simple) {
    out.BeginLine({0, 0, 100, 10}, {0, 0, 100, 0, 100, 10, 0, 10}, simple);
    double x = 0;
    for (size_t i = 0; i < words.size(); ++i) {
        AddGlyphs(out, words[i], x);
        if (i + 1 < words.size()) out.EndWord(false);
    }
    out.EndLine();
}

// The complement of the given processing flags, as the extractor stores them.
int32_t Given(int32_t flags) { return ~flags; }

} // namespace

TEST(TextResultBuilderTest, PageWithoutTextKeepsOnlyTheLineCount) {
    TextResultBuilder out;
    out.Reset(Given(0));
    EXPECT_EQ(std::vector<double>{0}, out.GetLines());
    EXPECT_TRUE(out.GetText().empty());
    EXPECT_EQ(0, out.GetWordCount());
}

TEST(TextResultBuilderTest, SimpleLineRecordsTwoEdgesPerGlyph) {
    TextResultBuilder out;
    out.Reset(Given(0));
    AddLine(out, {u"ab", u"cd"}, true);
    EXPECT_EQ(u"ab cd\n", out.GetText());
    const std::vector<double> expected = {
        1,                                          // lines
        2, 27, 0, 0, 0, 0, 0, 100, 10,              // line: words, length, flow, para, hyphen, box
        2, 0, 2, 0, 10, 0, 5, 5, 10,                // word ab: glyphs, offset, units, x1, x2, edges
        2, 3, 2, 10, 20, 10, 15, 15, 20,            // word cd
    };
    EXPECT_EQ(expected, out.GetLines());
    EXPECT_EQ(2, out.GetWordCount());
}

TEST(TextResultBuilderTest, QuadrilateralLineRecordsWordBoxesAndGlyphQuads) {
    TextResultBuilder out;
    out.Reset(Given(0));
    AddLine(out, {u"ab", u"cd"}, false);
    const std::vector<double>& lines = out.GetLines();
    ASSERT_EQ(size_t(1 + 17 + 2 * (15 + 8 * 2)), lines.size());
    EXPECT_EQ(-2, lines[1]);
    EXPECT_EQ(17 + 2 * (15 + 8 * 2), lines[2]);
    const double* word = &lines[1 + 17];
    const std::vector<double> head(word, word + 15);
    EXPECT_EQ((std::vector<double>{2, 0, 2, 0, 0, 10, 10, 0, 0, 10, 0, 10, 10, 0, 10}), head);
    const double* second = word + 15 + 16;
    EXPECT_EQ(3, second[1]);
    EXPECT_EQ(10, second[3]);
    EXPECT_EQ(20, second[5]);
}

TEST(TextResultBuilderTest, LineWithoutWordsCountsMinusATenthWithQuadrilaterals) {
    for (bool simple : {true, false}) {
        SCOPED_TRACE(simple);
        TextResultBuilder out;
        out.Reset(Given(0));
        AddLine(out, {}, simple);
        EXPECT_EQ(simple ? 0 : -0.1, out.GetLines()[1]);
        EXPECT_EQ(1, out.GetLines()[0]);
    }
}

TEST(TextResultBuilderTest, PunctuationBreaksWordsOnlyWhenAsked) {
    for (bool brk : {false, true}) {
        SCOPED_TRACE(brk);
        TextResultBuilder out;
        out.Reset(Given(brk ? TextExtractor::e_punct_break : 0));
        AddLine(out, {u"end."}, true);
        EXPECT_EQ(brk ? 2 : 1, out.GetWordCount());
        EXPECT_EQ(brk ? u"end .\n" : u"end.\n", out.GetText());
    }
}

TEST(TextResultBuilderTest, LigaturesExpandIntoOneWordOfOneGlyphUnlessTurnedOff) {
    struct Case {
        int32_t flags;
        char16_t ligature;
        std::u16string text;
    } cases[] = {
        {0, 0xFB01, u"fi\n"},
        {0, 0xFB03, u"ffi\n"},
        {0, 0xFB10, u"\uFB10\n"}, // no decomposition
        {TextExtractor::e_no_ligatures, 0xFB01, u"\uFB01\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.ligature));
        TextResultBuilder out;
        out.Reset(Given(c.flags));
        AddLine(out, {std::u16string(1, c.ligature)}, true);
        EXPECT_EQ(c.text, out.GetText());
        const double* word = &out.GetLines()[1 + 9];
        EXPECT_EQ(1, word[0]);                    // one glyph
        EXPECT_EQ(c.text.size() - 1, word[2]);    // its units
    }
}

TEST(TextResultBuilderTest, StyleRunsFollowChangesAndReuseEarlierStyles) {
    TextResultBuilder out;
    out.Reset(Given(0));
    out.BeginLine({0, 0, 100, 10}, {}, true);
    double x = 0;
    AddGlyphs(out, u"ab", x, kBlack);
    AddGlyphs(out, u"c", x, kRed);
    AddGlyphs(out, u"d", x, kBlack, 10.005); // within the size tolerance
    out.EndLine();
    ASSERT_EQ(2u, out.GetStyles().size());
    const auto& runs = out.GetStyleRuns();
    ASSERT_EQ(3u, runs.size());
    EXPECT_EQ(1u, runs[0].last);
    EXPECT_EQ(2u, runs[1].last);
    EXPECT_EQ(4u, runs[2].last); // "d" and the line feed
    EXPECT_EQ(runs[0].style, runs[2].style);
    EXPECT_NE(runs[0].style, runs[1].style);
}

TEST(TextResultBuilderTest, HyphenAfterALetterMarksTheLine) {
    struct Case {
        std::vector<std::u16string> words;
        double hyphen;
    } cases[] = {
        {{u"exam-"}, 1.0},
        {{u"exam\u00AD"}, 1.0},
        {{u"word", u"-"}, 0.0},
        {{u"ab"}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.words.size());
        TextResultBuilder out;
        out.Reset(Given(0));
        AddLine(out, c.words, true);
        EXPECT_EQ(c.hyphen, out.GetLines()[1 + 4]);
    }
}

TEST(TextResultBuilderTest, ManyStylesAreFoundAgainWithoutChangingWhichRecordWins) {
    TextResultBuilder out;
    out.Reset(Given(0));
    out.BeginLine({0, 0, 100, 10}, {}, true);
    double x = 0;
    // Sizes 10.000 and 10.015, a red letter, then 10.008, which matches both black styles:
    // the later record wins.
    AddGlyphs(out, u"a", x, kBlack, 10.0);
    AddGlyphs(out, u"b", x, kBlack, 10.015);
    AddGlyphs(out, u"r", x, kRed, 10.0);
    AddGlyphs(out, u"c", x, kBlack, 10.008);
    out.EndLine();
    ASSERT_EQ(3u, out.GetStyles().size());
    EXPECT_EQ(out.GetStyles()[1].get(), out.GetStyleRuns().back().style);
}

TEST(TextResultBuilderTest, SizesTooLargeForABucketShareOneStyleAndFindItAgain) {
    TextResultBuilder out;
    out.Reset(Given(0));
    out.BeginLine({0, 0, 100, 10}, {}, true);
    double x = 0;
    AddGlyphs(out, u"a", x, kBlack, 1e300);
    AddGlyphs(out, u"b", x, kBlack, 10);
    AddGlyphs(out, u"c", x, kBlack, 1e300);
    AddGlyphs(out, u"d", x, kBlack, -1e300);
    out.EndLine();
    ASSERT_EQ(3u, out.GetStyles().size());
    const auto& runs = out.GetStyleRuns();
    ASSERT_EQ(4u, runs.size());
    EXPECT_EQ(runs[0].style, runs[2].style);
    EXPECT_NE(runs[2].style, runs[3].style);
}

TEST(TextResultBuilderTest, RightToLeftLineMovesWordsWithTheirRecordsAndStyles) {
    // In page order: bet alef in black, then dalet gimel in red; then a line of Latin.
    const auto fill = [](TextResultBuilder& out) {
        out.BeginLine({0, 0, 100, 10}, {}, true);
        double x = 0;
        AddGlyphs(out, u"\u05D1\u05D0", x, kBlack);
        out.EndWord(false);
        x += 5;
        AddGlyphs(out, u"\u05D3\u05D2", x, kRed);
        out.EndLine();
        AddLine(out, {u"ab"}, true);
    };
    TextResultBuilder out;
    out.Reset(Given(0));
    fill(out);
    const std::u16string text = u"\u05D2\u05D3 \u05D0\u05D1\nab\n";
    EXPECT_EQ(text, out.GetText());
    const std::vector<double> expected = {
        2,                                 // lines
        2, 27, 0, 0, 0, 0, 0, 100, 10,     // the right-to-left line
        2, 0, 2, 15, 25, 15, 20, 20, 25,   // gimel dalet: its own box, its glyphs in page order
        2, 3, 2, 0, 10, 0, 5, 5, 10,       // alef bet
        1, 18, 0, 0, 0, 0, 0, 100, 10,     // ab
        2, 6, 2, 0, 10, 0, 5, 5, 10,
    };
    EXPECT_EQ(expected, out.GetLines());
    // Red: the red word and the blank after it; black: the black word, the line feed and the
    // next line.
    const auto& runs = out.GetStyleRuns();
    ASSERT_EQ(2u, runs.size());
    EXPECT_EQ(2u, runs[0].last);
    EXPECT_EQ(kRed[0], runs[0].style->color[0]);
    EXPECT_EQ(8u, runs[1].last);
    EXPECT_EQ(kBlack[0], runs[1].style->color[0]);

    // Without the layout the text is the same.
    out.Reset(Given(0), false);
    fill(out);
    EXPECT_EQ(text, out.GetText());
}

TEST(TextResultBuilderTest, RightToLeftWordsKeepTheirQuadrilaterals) {
    TextResultBuilder out;
    out.Reset(Given(0));
    AddLine(out, {u"\u05D1\u05D0", u"\u05D3\u05D2"}, false);
    EXPECT_EQ(u"\u05D2\u05D3 \u05D0\u05D1\n", out.GetText());
    const std::vector<double>& lines = out.GetLines();
    // Line record of 17 values, then the words: the second word of the page comes first with
    // its offset 0 and its box from x 10 to 20.
    const size_t first = 1 + 17, second = first + 15 + 8 * 2;
    EXPECT_EQ(0, lines[first + 1]);
    EXPECT_EQ(10, lines[first + 3]);
    EXPECT_EQ(20, lines[first + 5]);
    EXPECT_EQ(3, lines[second + 1]);
    EXPECT_EQ(0, lines[second + 3]);
    EXPECT_EQ(10, lines[second + 5]);
}
