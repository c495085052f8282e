/*
 * Writes lines, words and glyphs straight into an extractor's result store through its builder,
 * without reading a page, and then checks what the extractor returns for them. Fill lays the
 * glyphs out on a fixed grid, so the boxes the tests expect can be worked out by hand. Text and
 * Words read the result back, as one string and as the words of a line. The tests cover joining of
 * hyphenated words, iteration, boxes, majority styles and the errors of an empty style.
 */
#include "PDF/TextExtractor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PDF/Text/TextResultBuilder.h"
#include "Support/Raises.h"

using plx::UString;
using plx::PDF::Box;
using plx::PDF::TextExtractor;
using plx::PDF::TextResultBuilder;

namespace {

const uint8_t kBlackRGB[3] = {0, 0, 0};
const uint8_t kRedRGB[3] = {255, 0, 0};

// A stretch of glyphs of one colour. A word is a list of these, so a word of two colours takes two
// entries, and one that names no colour is black.
struct Glyphs {
    std::u16string units;
    const uint8_t* color = kBlackRGB;
};

// Writes lines of words into the extractor's result; a word may mix colours.
void Fill(TextExtractor& ex, const std::vector<std::vector<std::vector<Glyphs>>>& lines,
          bool simple = true) {
    TextResultBuilder& out = ex.GetResultStore();
    out.Reset(~0);
    double y = 100;
    for (const auto& words : lines) {
        // The line's box is 100 wide whatever its words take up; the tests check only the boxes of
        // words, which come from the glyphs below.
        out.BeginLine({0, y, 100, y + 10}, {0, y, 100, y, 100, y + 10, 0, y + 10}, simple);
        double x = 0;
        for (size_t w = 0; w < words.size(); ++w) {
            for (const Glyphs& g : words[w]) {
                for (char16_t c : g.units) {
                    out.AddChar(c, 0, {x, y, x + 5, y + 10},
                                {x, y, x + 5, y, x + 5, y + 10, x, y + 10}, nullptr, 10, g.color,
                                0);
                    x += 5;
                }
            }
            // Words are ended only between two words, so the last one is left for EndLine to
            // close. The extra 5 added to x is the blank: "ab" fills 0 to 10 and the next word
            // starts at 15.
            if (w + 1 < words.size()) out.EndWord(false);
            x += 5;
        }
        out.EndLine();
        // Glyphs are 10 high, so a step of 12 leaves 2 between lines: the first spans 100 to 110,
        // the second 88 to 98.
        y -= 12;
    }
}

std::u16string Text(const TextExtractor& ex, bool dehyphenate) {
    UString s;
    ex.GetAsText(s, dehyphenate);
    // The length is passed along, so a NUL within the text would not cut the comparison short.
    return std::u16string(s.CStr(), s.GetLength());
}

std::vector<std::u16string> Words(TextExtractor::Line line) {
    std::vector<std::u16string> words;
    for (auto w = line.GetFirstWord(); w.IsValid(); w = w.GetNextWord())
        words.emplace_back(w.GetString(), w.GetStringLen());
    return words;
}

} // namespace

TEST(TextExtractorTest, EmptyResultHasNoTextLinesOrWords) {
    TextExtractor ex;
    EXPECT_EQ(u"", Text(ex, true));
    EXPECT_FALSE(ex.GetFirstLine().IsValid());
    EXPECT_EQ(0, ex.GetWordCount());
}

TEST(TextExtractorTest, DehyphenationJoinsWordsBrokenAtLineEnds) {
    // When a break is joined, the rest of the word moves up and what follows it keeps a line of
    // its own: "exam-" over "ple word" gives "example", then "word". If nothing follows, no empty
    // line is left behind. A hyphen stays when a digit or a blank comes before it, when it belongs
    // to a run of hyphens, or when no line comes after it.
    struct Case {
        const char* name;
        std::vector<std::vector<std::u16string>> lines;
        std::u16string joined;
    } cases[] = {
        {"hyphen", {{u"exam-"}, {u"ple", u"word"}}, u"example\nword\n"},
        {"soft hyphen", {{u"exam\u00AD"}, {u"ple", u"word"}}, u"example\nword\n"},
        {"hyphen after a blank stays", {{u"word", u"-"}, {u"next"}}, u"word -\nnext\n"},
        {"hyphen after a digit stays", {{u"pages", u"252-"}, {u"257."}}, u"pages 252-\n257.\n"},
        {"a form's -0- stays", {{u"enter", u"-0-"}, {u"41", u"Tax"}}, u"enter -0-\n41 Tax\n"},
        {"a name that ends in a digit", {{u"CMEX10-"}, {u"Baseline"}}, u"CMEX10-\nBaseline\n"},
        {"a rule of hyphens stays", {{u"---", u"a", u"---"}, {u"abacus"}}, u"--- a ---\nabacus\n"},
        {"no hyphen", {{u"one", u"two"}, {u"three"}}, u"one two\nthree\n"},
        {"a control code a glyph maps to keeps the blank before it",
         {{u"of", u"\x10survival\x11", u"stays"}},
         u"of \x10survival\x11 stays\n"},
        {"a zero-width non-joiner after a joined word stays in its word",
         {{u"exam-"}, {u"ple\u200Cs", u"word"}},
         u"example\u200Cs\nword\n"},
        {"joined word alone on its line", {{u"exam-"}, {u"ple"}}, u"example\n"},
        // Nothing follows to join: the hyphen and the line's end stay.
        {"hyphen ending the page", {{u"one"}, {u"exam-"}}, u"one\nexam-\n"},
        {"soft hyphen ending the page", {{u"exam\u00AD"}}, u"exam\u00AD\n"},
        {"joined word alone on its line, a whole line after it",
         {{u"exam-"}, {u"ple"}, {u"one", u"two"}},
         u"example\none two\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<std::vector<Glyphs>>> lines;
        std::u16string plain;
        for (const auto& line : c.lines) {
            auto& words = lines.emplace_back();
            for (size_t i = 0; i < line.size(); ++i) {
                words.push_back({Glyphs{line[i]}});
                // The text expected without joining is built from the same table: a blank between
                // words and a line end after each line, the last included.
                plain += line[i] + (i + 1 < line.size() ? u" " : u"\n");
            }
        }
        TextExtractor ex;
        Fill(ex, lines);
        // Both readings use one filled extractor, so the plain reading must leave the stored
        // result as it was for the joined one.
        EXPECT_EQ(plain, Text(ex, false));
        EXPECT_EQ(c.joined, Text(ex, true));
    }
}

TEST(TextExtractorTest, LinesAndWordsIterateInOrderWithTheirBoxes) {
    for (bool simple : {true, false}) {
        SCOPED_TRACE(simple);
        TextExtractor ex;
        Fill(ex, {{{{u"ab"}}, {{u"cde"}}}, {{{u"f"}}}}, simple);
        auto line = ex.GetFirstLine();
        ASSERT_TRUE(line.IsValid());
        EXPECT_EQ((std::vector<std::u16string>{u"ab", u"cde"}), Words(line));
        const auto second = line.GetFirstWord().GetNextWord();
        const plx::PDF::Rect box = second.GetBBox();
        // The first word's two glyphs end at 10 and the blank takes 5, so "cde" runs from 15 to 15
        // + 3 * 5 = 30.
        EXPECT_EQ(15, box.x1);
        EXPECT_EQ(100, box.y1);
        EXPECT_EQ(30, box.x2);
        EXPECT_EQ(110, box.y2);
        line = line.GetNextLine();
        EXPECT_EQ(std::vector<std::u16string>{u"f"}, Words(line));
        EXPECT_FALSE(line.GetNextLine().IsValid());
        EXPECT_EQ(3, ex.GetWordCount());
    }
}

TEST(TextExtractorTest, WordAndLineStylesAreTheMajority) {
    TextExtractor ex;
    // "abc" black and "de" red in one word; then two red words.
    Fill(ex, {{{Glyphs{u"abc", kBlackRGB}, Glyphs{u"de", kRedRGB}}, {Glyphs{u"x", kRedRGB}},
               {Glyphs{u"y", kRedRGB}}}});
    const auto line = ex.GetFirstLine();
    const auto word = line.GetFirstWord();
    EXPECT_EQ(0, word.GetStyle().GetColor()[0]);
    EXPECT_EQ(255, word.GetNextWord().GetStyle().GetColor()[0]);
    // Counted by glyphs, the first word is black by 3 to 2, yet the line is red by 4 to 3, so the
    // line's style can't simply be taken from its first word.
    EXPECT_EQ(255, line.GetStyle().GetColor()[0]);
    EXPECT_EQ(10, line.GetStyle().GetFontSize());
}

TEST(TextExtractorTest, EmptyStyleRaises) {
    // A default-constructed style refers to no text, so its getters must raise instead of
    // returning a made-up value. The expected strings hold a member's name and the methods'
    // qualified names, and have to follow when those are renamed.
    const TextExtractor::Style empty;
    EXPECT_RAISES_IN(empty.GetFontSize(), "mp_imp", "Style is empty",
                     "plx::PDF::TextExtractor::Style::GetFontSize");
    EXPECT_RAISES_IN(empty.GetColor(), "mp_imp", "Style is empty",
                     "plx::PDF::TextExtractor::Style::GetColor");
}
