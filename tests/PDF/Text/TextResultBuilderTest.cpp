#include "PDF/Text/TextResultBuilder.h"

#include <gtest/gtest.h>

#include <ostream>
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
        out.AddChar(c, 0, box, {x, 0, x + 5, 0, x + 5, 10, x, 10}, nullptr, size, color, 0);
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

// The result's line and word records, to compare whole.
std::vector<double> Lines(const TextResultBuilder& out) {
    return {out.GetLines().begin(), out.GetLines().end()};
}

} // namespace

TEST(TextResultBuilderTest, PageWithoutTextKeepsOnlyTheLineCount) {
    TextResultBuilder out;
    out.Reset(Given(0));
    EXPECT_EQ(std::vector<double>{0}, Lines(out));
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
    EXPECT_EQ(expected, Lines(out));
    EXPECT_EQ(2, out.GetWordCount());
}

TEST(TextResultBuilderTest, QuadrilateralLineRecordsWordBoxesAndGlyphQuads) {
    TextResultBuilder out;
    out.Reset(Given(0));
    AddLine(out, {u"ab", u"cd"}, false);
    const auto& lines = out.GetLines();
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
    EXPECT_EQ(expected, Lines(out));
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
    const auto& lines = out.GetLines();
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

namespace {

plx::Common::Quad GlyphQuad(double x) {
    return {x, 0, x + 5, 0, x + 5, 10, x, 10};
}

struct UnitValues {
    std::vector<uint32_t> codes;
    std::vector<double> quads; // the x of each quadrilateral's first corner
    std::vector<uint32_t> reserved;
    bool operator==(const UnitValues&) const = default;
};

UnitValues ValuesOf(const TextResultBuilder& out) {
    const std::vector<double>& quads = out.GetUnitQuads();
    if (out.KeepsUnitValues()) EXPECT_EQ(8 * out.GetText().size(), quads.size());
    std::vector<double> xs;
    for (size_t i = 0; i + 8 <= quads.size(); i += 8) {
        const std::vector<double> quad(quads.begin() + i, quads.begin() + i + 8);
        const plx::Common::Quad expected = GlyphQuad(quads[i]);
        EXPECT_EQ(std::vector<double>(expected.begin(), expected.end()), quad);
        xs.push_back(quads[i]);
    }
    return {out.GetUnitCodes(), xs, out.GetUnitReserved()};
}

void PrintTo(const UnitValues& v, std::ostream* os) {
    *os << ::testing::PrintToString(v.codes) << " " << ::testing::PrintToString(v.quads) << " "
        << ::testing::PrintToString(v.reserved);
}

constexpr uint32_t kBlank = TextResultBuilder::kBlankCode;
constexpr uint32_t kFeed = TextResultBuilder::kLineFeedCode;
constexpr uint32_t kSep = TextResultBuilder::kSeparatorReserved;

} // namespace

TEST(TextResultBuilderTest, EveryUnitRecordsItsCharacterQuadrilateralAndReservedValue) {
    // The glyphs a, the ligature fi and a full stop, at x 0, 5 and 10, character indexes 0, 1
    // and 3, reserved values 7, 8 and 9; a word ends after the ligature.
    struct Case {
        const char* name;
        int32_t flags;
        std::u16string text;
        UnitValues values;
    } cases[] = {
        {"ligature expanded",
         0,
         u"afi .\n",
         {{0, 1, 1, kBlank, 3, kFeed}, {0, 5, 5, 5, 10, 10}, {7, 8, 8, kSep, 9, kSep}}},
        // The full stop's word is closed by a blank that the line's end turns into a line feed.
        {"punctuation break",
         TextExtractor::e_punct_break,
         u"afi .\n",
         {{0, 1, 1, kBlank, 3, kFeed}, {0, 5, 5, 5, 10, 10}, {7, 8, 8, kSep, 9, kSep}}},
        {"ligature kept",
         TextExtractor::e_no_ligatures,
         u"a\uFB01 .\n",
         {{0, 1, kBlank, 3, kFeed}, {0, 5, 5, 10, 10}, {7, 8, kSep, 9, kSep}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextResultBuilder out;
        out.KeepUnitValues(true);
        const auto fill = [&out] {
            out.BeginLine({0, 0, 15, 10}, GlyphQuad(0), true);
            out.AddChar(u'a', 0, {0, 0, 5, 10}, GlyphQuad(0), nullptr, 10, kBlack, 7);
            out.AddChar(0xFB01, 1, {5, 0, 10, 10}, GlyphQuad(5), nullptr, 10, kBlack, 8);
            out.EndWord(false);
            out.AddChar(u'.', 3, {10, 0, 15, 10}, GlyphQuad(10), nullptr, 10, kBlack, 9);
            out.EndLine();
        };
        out.Reset(Given(c.flags));
        fill();
        EXPECT_EQ(c.text, out.GetText());
        EXPECT_EQ(c.values, ValuesOf(out));

        // A result without its layout keeps none; a reset empties them.
        out.Reset(Given(c.flags), false);
        fill();
        EXPECT_EQ(c.text, out.GetText());
        EXPECT_EQ(UnitValues{}, ValuesOf(out));
        out.Reset(Given(c.flags));
        EXPECT_EQ(UnitValues{}, ValuesOf(out));

        // Nor does one with its layout that was not asked for them: the text is the same.
        out.KeepUnitValues(false);
        out.Reset(Given(c.flags));
        fill();
        EXPECT_EQ(c.text, out.GetText());
        EXPECT_EQ(UnitValues{}, ValuesOf(out));
    }
}

TEST(TextResultBuilderTest, RightToLeftLineMovesTheUnitValuesWithTheirUnits) {
    // bet alef, then dalet gimel, in page order with character indexes 0 to 3 and reserved
    // values 10 to 13; read right to left, each separator repeats the unit before it.
    TextResultBuilder out;
    out.KeepUnitValues(true);
    out.Reset(Given(0));
    out.BeginLine({0, 0, 25, 10}, GlyphQuad(0), true);
    const char16_t units[] = {0x05D1, 0x05D0, 0x05D3, 0x05D2};
    const double xs[] = {0, 5, 15, 20};
    for (uint32_t i = 0; i < 4; ++i) {
        if (i == 2) out.EndWord(false);
        out.AddChar(units[i], i, {xs[i], 0, xs[i] + 5, 10}, GlyphQuad(xs[i]), nullptr, 10, kBlack,
                    10 + i);
    }
    out.EndLine();
    EXPECT_EQ(u"\u05D2\u05D3 \u05D0\u05D1\n", out.GetText());
    EXPECT_EQ((UnitValues{{3, 2, kBlank, 1, 0, kFeed},
                          {20, 15, 15, 5, 0, 0},
                          {13, 12, kSep, 11, 10, kSep}}),
              ValuesOf(out));
}
