#include "PDF/Field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/Matrix2D.h"
#include "PDF/ElementWriter.h"
#include "PDF/Font.h"
#include "PDF/FormTesting.h"
#include "PDF/Rect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"
#include "Support/Files.h"

namespace {

using plx::UString;
using plx::PDF::Field;

// The text matrix (the six numbers of the last Tm) in force where `run` is shown; "" when
// the run is not in `content`.
std::string MatrixOf(const std::string& content, const std::string& run) {
    const size_t at = content.find(run + " Tj");
    if (at == std::string::npos) return "";
    const size_t tm = content.rfind(" Tm", at);
    if (tm == std::string::npos) return "";
    const size_t line = content.rfind('\n', tm);
    return content.substr(line + 1, tm - line - 1);
}

// Text and choice fields laid out in an embedded font whose every character is 500 units
// wide, so that a run of n characters at size s is n * s / 2 long.
class FieldLayoutTest : public plx::test::FormTest {
protected:
    // Opens a document whose object 8 is the field `entries` (with /FT, /T and /Rect
    // given by the test) and whose form's /DR names the font /F1.
    void OpenField(const std::string& entries) {
        const std::string program =
            plx::test::ReadFile(std::string(PLX_TEST_DATA_DIR) + "/Font/TextUnicode.ttf");
        ASSERT_FALSE(program.empty());
        const int file = m_doc.AddStream("/Length1 " + std::to_string(program.size()), program);
        const int descriptor =
            m_doc.Add("<< /Type /FontDescriptor /FontName /Box /Flags 32 /Ascent 800 /Descent -200 "
                      "/FontBBox [0 -200 1000 800] /ItalicAngle 0 /StemV 80 /FontFile2 " +
                      Ref(file) + " >>");
        std::string widths;
        for (int c = 32; c <= 126; ++c) widths += "500 ";
        const int font = m_doc.Add("<< /Type /Font /Subtype /TrueType /BaseFont /Box /FirstChar 32 "
                                   "/LastChar 126 /Widths [" +
                                   widths + "] /FontDescriptor " + Ref(descriptor) + " >>");
        m_field = m_doc.Add("<< " + entries + " >>");
        Open("<< /Fields [" + Ref(m_field) + "] /DR << /Font << /F1 " + Ref(font) + " >> >> >>");
    }

    // The content that LayoutText writes for the field inside a text object, with every
    // carriage return shown as a line feed.
    std::string Layout(double width, double height, double border = 0) {
        return Write([&] {
            Put(m_builder.CreateTextBegin());
            Field field(Obj(m_field));
            field.LayoutText(plx::PDF::Rect(0, 0, width, height), border, m_writer.GetImpl());
            Put(m_builder.CreateTextEnd());
        });
    }

    int m_field = 0;
};

TEST_F(FieldLayoutTest, OneLineIsPlacedByAlignment) {
    struct Case {
        const char* q;
        const char* matrix;
    } cases[] = {
        {"", "1 0 0 1 0 6.5"},
        {"/Q 1", "1 0 0 1 37.5 6.5"},
        {"/Q 2", "1 0 0 1 75 6.5"},
        {"/Q 7", "1 0 0 1 0 6.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.q);
        m_doc = plx::test::ContentDoc();
        OpenField(std::string("/FT /Tx /T (t) /DA (/F1 10 Tf 0 g) /V (Hello) ") + c.q);
        const std::string content = Layout(100, 20);
        EXPECT_EQ(c.matrix, MatrixOf(content, "(Hello)")) << content;
    }
}

TEST_F(FieldLayoutTest, AutomaticSizeShrinksUntilTheRunFits) {
    // 17 (0.85 of the height) shrinks by 0.95 while it is above 4 and n characters are more
    // than 95 wide; values of every length around the steps' ends.
    for (size_t n : {1u, 11u, 12u, 20u, 40u, 47u, 48u, 200u, 5000u}) {
        SCOPED_TRACE(n);
        m_doc = plx::test::ContentDoc();
        const std::string value(n, 'a');
        OpenField("/FT /Tx /T (t) /DA (/F1 0 Tf 0 g) /V (" + value + ")");
        const std::string content = Layout(100, 20);
        double size = 17;
        for (int step = 0; step < 200 && size > 4.0 && n * size / 2 > 95; ++step) size *= 0.95;
        const size_t tf = content.find(" Tf");
        ASSERT_NE(std::string::npos, tf) << content;
        const size_t operand = content.rfind(' ', tf - 1);
        EXPECT_NEAR(size, std::stod(content.substr(operand + 1, tf - operand - 1)), 1e-5);
        EXPECT_NE(std::string::npos, content.find("(" + value + ") Tj"));
    }
}

TEST_F(FieldLayoutTest, ValueKindsAndMasks) {
    struct Case {
        const char* entries;
        const char* shown; // "" when nothing is written
    } cases[] = {
        {"/Ff 8192 /V (abc)", "(***) Tj"},
        {"/V /abc", ""},
        {"/V 12", ""},
        {"/V [(a)]", "() Tj"},
        {"/DV (dflt)", "(dflt) Tj"},
        // A text string in UTF-8 after its byte-order mark.
        {"/V <EFBBBF616263>", "(abc) Tj"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        m_doc = plx::test::ContentDoc();
        OpenField(std::string("/FT /Tx /T (t) /DA (/F1 10 Tf) /_quillo_default_AP true ") +
                  c.entries);
        const std::string content = Layout(100, 20);
        if (*c.shown == 0) {
            EXPECT_EQ(std::string::npos, content.find("Tj")) << content;
            // A value that is not laid out keeps the fresh-appearance marker.
            EXPECT_TRUE(Obj(m_field)->FindObj(plx::SDF::e__quillo_default_AP));
        } else {
            EXPECT_NE(std::string::npos, content.find(c.shown)) << content;
            EXPECT_FALSE(Obj(m_field)->FindObj(plx::SDF::e__quillo_default_AP));
        }
    }
}

// A choice field shows the display text of the option its value exports; an empty value is
// no option's, though a plain option exports an empty value.
TEST_F(FieldLayoutTest, ComboShowsTheDisplayTextOfItsValue) {
    struct Case {
        const char* entries;
        const char* shown;
    } cases[] = {
        {"/V (x)", "(Ex) Tj"},
        {"/V (x) /Ff 2228224", "(x) Tj"}, // multiple selection shows the value itself
        {"/V ()", "() Tj"},
        {"/V (nine)", "(nine) Tj"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        m_doc = plx::test::ContentDoc();
        OpenField(
            std::string("/FT /Ch /Ff 131072 /T (t) /DA (/F1 10 Tf) /Opt [(nine) [(x) (Ex)]] ") +
            c.entries);
        const std::string content = Layout(100, 20);
        EXPECT_NE(std::string::npos, content.find(c.shown)) << content;
        if (std::string(c.shown) != "(nine) Tj") {
            EXPECT_EQ(std::string::npos, content.find("(nine)")) << content;
        }
    }
}

TEST_F(FieldLayoutTest, LongStringValueIsCutLikeAStreamValue) {
    const std::string value(Field::kMaxValueBytes + 10, 'a');
    OpenField("/FT /Tx /T (t) /DA (/F1 10 Tf) /V (" + value + ")");
    const std::string content = Layout(100, 20);
    const size_t run = content.find("(aaa");
    ASSERT_NE(std::string::npos, run);
    EXPECT_EQ(Field::kMaxValueBytes + 1, content.find(')', run) - run);
}

TEST_F(FieldLayoutTest, StreamValueIsShown) {
    const int value = m_doc.AddStream("", "from a stream");
    OpenField("/FT /Tx /T (t) /DA (/F1 10 Tf) /V " + Ref(value));
    EXPECT_NE(std::string::npos, Layout(200, 20).find("(from a stream) Tj"));
}

TEST_F(FieldLayoutTest, MultiLineBreaksAtCarriageReturnAndLineFeed) {
    OpenField("/FT /Tx /T (t) /Ff 4096 /DA (/F1 10 Tf) /V (a\\r\\nb)");
    const std::string content = Layout(100, 60);
    // Three lines, the middle one empty: b sits two leadings (12 each) below a.
    // First baseline: top 60 - 12, less 1.5, moved up by 1.5 + 12 - 8 for several lines.
    EXPECT_EQ("1 0 0 1 2 52", MatrixOf(content, "(a)")) << content;
    EXPECT_EQ("1 0 0 1 2 28", MatrixOf(content, "(b)")) << content;
}

TEST_F(FieldLayoutTest, CombSpreadsCharactersOverTheCells) {
    struct Case {
        const char* entries;
        std::vector<std::string> runs;
    } cases[] = {
        {"/MaxLen 5 /V (abcdefg)", {"(a)", "(b)", "(c)", "(d)", "(e)"}},
        {"/MaxLen 5 /Q 2 /V (ab)", {"(a)", "(b)"}},
        {"/MaxLen 0 /V (ab)", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        m_doc = plx::test::ContentDoc();
        OpenField(std::string("/FT /Tx /T (t) /Ff 16777216 /DA (/F1 10 Tf) ") + c.entries);
        const std::string content = Layout(100, 20);
        EXPECT_EQ(c.runs.size(), Count(content, " Tj")) << content;
        for (const std::string& run : c.runs)
            EXPECT_NE(std::string::npos, content.find(run + " Tj")) << content;
    }
    // With right alignment the two characters fill the last two cells of 20.
    m_doc = plx::test::ContentDoc();
    OpenField("/FT /Tx /T (t) /Ff 16777216 /DA (/F1 10 Tf) /MaxLen 5 /Q 2 /V (ab)");
    const std::string content = Layout(100, 20);
    const std::string matrix = MatrixOf(content, "(a)");
    ASSERT_EQ(0u, matrix.find("1 0 0 1 6")) << content; // h in the fourth cell (60 to 80)
}

TEST_F(FieldLayoutTest, ListBoxShowsTheRowsAroundTheSelection) {
    // Size 12 gives a leading of 14.4, so a height of 28.8 holds exactly two rows.
    struct Case {
        const char* value;
        std::vector<std::string> rows;
        bool highlight;
    } cases[] = {
        {"", {"(a)", "(b)"}, false},
        {"/V (b)", {"(b)", "(c)"}, true},
        {"/V (c)", {"(c)"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        m_doc = plx::test::ContentDoc();
        OpenField(std::string("/FT /Ch /T (t) /DA (/F1 12 Tf) /Opt [(a) (b) (c)] ") + c.value);
        const std::string content = Layout(100, 28.8);
        size_t shown = 0;
        for (const char* row : {"(a)", "(b)", "(c)"})
            if (content.find(std::string(row) + " Tj") != std::string::npos) ++shown;
        EXPECT_EQ(c.rows.size(), shown) << content;
        for (const std::string& row : c.rows)
            EXPECT_NE(std::string::npos, content.find(row + " Tj")) << content;
        EXPECT_EQ(c.highlight, content.find("0.6 0.75 0.85 rg") != std::string::npos) << content;
    }
}

TEST_F(FieldLayoutTest, ListBoxTooSmallForAnyRowWritesNothing) {
    // Widths and heights at which the automatic size or the row count come to nothing.
    for (double width : {0.0, 1.0, 1e-300}) {
        for (double height : {0.0, 1e-300, 20.0}) {
            SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
            m_doc = plx::test::ContentDoc();
            OpenField(
                "/FT /Ch /T (t) /DA (/F1 0 Tf) /Opt [(a) (bbbbbbbbbbbbbbbbbbbbbbbbbbbbb)] /V (a)");
            const std::string content = Layout(width, height, 2);
            EXPECT_EQ(std::string::npos, content.find("(bbb")) << content;
        }
    }
    m_doc = plx::test::ContentDoc();
    OpenField("/FT /Ch /T (t) /DA (/F1 1e-300 Tf) /Opt [(a)] /V (a)");
    Layout(100, 20);
    // A border far wider than the box leaves no row, whatever is selected.
    for (const char* value : {"", "/V (a)", "/V (x)", "/V [(b) (a)]"}) {
        SCOPED_TRACE(value);
        m_doc = plx::test::ContentDoc();
        OpenField(std::string("/FT /Ch /T (t) /DA (/F1 12 Tf) /Opt [(a) (b)] ") + value);
        const std::string content = Layout(100, 20, 1e20);
        EXPECT_EQ(std::string::npos, content.find("Tj")) << content;
    }
}

class LayoutLinesTest : public FieldLayoutTest {
protected:
    // The lines LayoutLines writes for `text` at size 10 (5 per character) in `width`.
    std::vector<std::string> Lines(const UString& text, double width, int32_t* count = nullptr) {
        const plx::PDF::Font font(Obj(7));
        const std::string content = Write([&] {
            Put(m_builder.CreateTextBegin(font, 10));
            plx::Common::Matrix2D m;
            const int32_t n =
                Field::LayoutLines(text, font, width, 0, m, 12, m_builder, &m_writer.GetImpl());
            if (count) *count = n;
            Put(m_builder.CreateTextEnd());
        });
        std::vector<std::string> lines;
        for (size_t at = content.find(") Tj"); at != std::string::npos;
             at = content.find(") Tj", at + 1)) {
            const size_t open = content.rfind("\n(", at);
            lines.push_back(content.substr(open + 2, at - open - 2));
        }
        return lines;
    }
};

TEST_F(LayoutLinesTest, WordsWrapAndOverWideWordsAreCut) {
    OpenField("/FT /Tx /T (t)");
    struct Case {
        const char* text;
        double width;
        std::vector<std::string> lines;
        int32_t count;
    } cases[] = {
        {"ab cd ef", 30, {"ab cd ", "ef"}, 2},
        {"abcdefgh", 20, {"abcd", "efgh"}, 2},
        {"abcdefghi", 20, {"abcd", "efgh", "i"}, 3},
        {"ab\r\rcd", 100, {"ab", "cd"}, 3},
        {"ab\r\ncd", 100, {"ab", "cd"}, 3}, // CR LF ends two lines
        {"abc", 4, {}, 0},                  // not one unit fits: nothing from there on
        // After the cut the space fits; a word that follows a line break is not cut.
        {"ab abc", 12, {"ab", " ", "abc"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int32_t count = -1;
        EXPECT_EQ(c.lines, Lines(UString(c.text), c.width, &count));
        EXPECT_EQ(c.count, count);
    }
}

TEST_F(LayoutLinesTest, LongWordIsCutIntoEveryLineItNeeds) {
    OpenField("/FT /Tx /T (t)");
    const std::string word(40000, 'x');
    int32_t count = 0;
    const std::vector<std::string> lines = Lines(UString(word), 20, &count);
    EXPECT_EQ(10000, count);
    ASSERT_EQ(10000u, lines.size());
    EXPECT_EQ("xxxx", lines.back());
}

TEST(FieldRightToLeftTest, CountsUnitsOfRightToLeftScripts) {
    EXPECT_TRUE(Field::IsRightToLeft(UString()));
    EXPECT_TRUE(Field::IsRightToLeft(UString(u"\u05D0\u05D1")));
    EXPECT_TRUE(Field::IsRightToLeft(UString(u"a\u0627")));
    EXPECT_FALSE(Field::IsRightToLeft(UString(u"ab\u0627")));
    EXPECT_TRUE(Field::IsRightToLeft(UString(u"\uFB50\uFEFF\u0750")));
}

} // namespace
