// Mirrored mode: pages read as their mirror images, so that text drawn left to right reads
// right to left, through every view of the extractor.
#include "PDF/TextExtractor.h"

#include <gtest/gtest.h>

#include <string>

#include "Common/Matrix2D.h"
#include "Common/UString.h"
#include "PDF/ContentDoc.h"
#include "PDF/Quillo.h"
#include "PDF/Text/EngineFixtures.h"

using plx::UString;
using plx::Common::Matrix2D;
using plx::PDF::Rect;
using plx::PDF::TextExtractor;
using plx::test::ExpectBox;
using plx::test::FontRef;

namespace {

class MirroredModeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { plx::Quillo::Initialize(); }
    static void TearDownTestSuite() { plx::Quillo::Terminate(); }

    // A page of `content` with Helvetica as /H and the rectangle font as /R (letters a-z
    // read as capitals, 5 wide and 7 high at 10 points, the blank 2.5 wide), and
    // `page_extra` in its dictionary.
    void Open(const std::string& content, const std::string& page_extra = "",
              const std::string& fonts_extra = "") {
        const int helvetica = m_doc.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        const int rect = plx::test::AddType3Font(m_doc);
        m_doc.Open(content,
                   "<< /Font << /H " + FontRef(helvetica) + " /R " + FontRef(rect) + " " +
                       fonts_extra + " >> >>",
                   page_extra);
    }
    std::u16string Text(bool mirror, int32_t flags = 0, const Rect* clip = nullptr) {
        m_extractor.SetMirror(mirror);
        m_extractor.Begin(m_doc.Page(), clip, flags);
        UString text;
        m_extractor.GetAsText(text, false);
        return std::u16string(text.CStr(), text.GetLength());
    }

    plx::test::ContentDoc m_doc;
    TextExtractor m_extractor;
};

void ExpectMatrix(const Matrix2D& expected, const Matrix2D& actual) {
    EXPECT_DOUBLE_EQ(expected.m_a, actual.m_a);
    EXPECT_DOUBLE_EQ(expected.m_b, actual.m_b);
    EXPECT_DOUBLE_EQ(expected.m_c, actual.m_c);
    EXPECT_DOUBLE_EQ(expected.m_d, actual.m_d);
    EXPECT_DOUBLE_EQ(expected.m_h, actual.m_h);
    EXPECT_DOUBLE_EQ(expected.m_v, actual.m_v);
}

} // namespace

TEST_F(MirroredModeTest, MirrorMatricesComeFromTheCropBoxWidth) {
    EXPECT_FALSE(m_extractor.IsMirrored());
    ExpectMatrix(Matrix2D(), m_extractor.GetMirrorMatrix());
    ExpectMatrix(Matrix2D(), m_extractor.GetInverseMirrorMatrix());
    struct Case {
        const char* name;
        std::string page_extra;
        double width;
    } cases[] = {
        {"media box alone", "", 612},
        {"crop box off the origin", "/CropBox [50 0 650 792]", 562},
        {"crop box written right to left", "/CropBox [600 0 100 792]", 500},
    };
    m_extractor.SetMirror(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc = plx::test::ContentDoc();
        Open("BT /H 12 Tf 100 700 Td (abc) Tj ET", c.page_extra);
        m_extractor.Begin(m_doc.Page());
        const Matrix2D mirror(-1, 0, 0, 1, c.width, 0);
        ExpectMatrix(mirror, m_extractor.GetMirrorMatrix());
        // The mirror is its own inverse.
        ExpectMatrix(mirror, m_extractor.GetInverseMirrorMatrix());
    }
    // Outside mirrored mode the matrices of the last mirrored page stay.
    m_extractor.SetMirror(false);
    m_doc = plx::test::ContentDoc();
    Open("BT /H 12 Tf 100 700 Td (abc) Tj ET");
    m_extractor.Begin(m_doc.Page());
    ExpectMatrix(Matrix2D(-1, 0, 0, 1, 500, 0), m_extractor.GetMirrorMatrix());
}

namespace {

struct WordView {
    std::u16string text;
    Rect box;
    uint8_t red;
};

std::vector<std::vector<WordView>> Lines(const TextExtractor& ex) {
    std::vector<std::vector<WordView>> lines;
    for (auto line = ex.GetFirstLine(); line.IsValid(); line = line.GetNextLine()) {
        lines.emplace_back();
        for (auto w = line.GetFirstWord(); w.IsValid(); w = w.GetNextWord())
            lines.back().push_back({std::u16string(w.GetString(), w.GetStringLen()), w.GetBBox(),
                                    w.GetStyle().GetColor()[0]});
    }
    return lines;
}

} // namespace

TEST_F(MirroredModeTest, TextDrawnLeftToRightReadsRightToLeftInEveryView) {
    // Two lines of rectangle glyphs, the first word red; glyphs at 100 + 5i, blanks 2.5 wide,
    // on a page 612 wide, so that x reads 612 - x in the mirror.
    Open("BT /R 10 Tf 1 0 0 rg 100 700 Td (ab) Tj 0 g ( cd) Tj 0 -12 Td (efg h) Tj ET");
    EXPECT_EQ(u"AB CD\nEFG H\n", Text(false));
    EXPECT_EQ(u"DC   BA\nH   GFE\n", Text(true));
    EXPECT_EQ(6, m_extractor.GetWordCount());

    // Words read right to left; the blanks that parted them are words of their own. Boxes
    // are on the mirrored page.
    struct Word {
        std::u16string text;
        Rect box;
        uint8_t red;
    };
    const std::vector<std::vector<Word>> expected = {
        {{u"DC", Rect(489.5, 700, 499.5, 707), 0},
         {u" ", Rect(499.5, 700, 502, 707), 0},
         {u"BA", Rect(502, 700, 512, 707), 255}},
        {{u"H", Rect(489.5, 688, 494.5, 695), 0},
         {u" ", Rect(494.5, 688, 497, 695), 0},
         {u"GFE", Rect(497, 688, 512, 695), 0}},
    };
    const auto lines = Lines(m_extractor);
    ASSERT_EQ(expected.size(), lines.size());
    for (size_t l = 0; l < lines.size(); ++l) {
        ASSERT_EQ(expected[l].size(), lines[l].size());
        for (size_t w = 0; w < lines[l].size(); ++w) {
            SCOPED_TRACE(testing::Message() << "line " << l << " word " << w);
            EXPECT_EQ(expected[l][w].text, lines[l][w].text);
            ExpectBox(expected[l][w].box, lines[l][w].box);
            EXPECT_EQ(expected[l][w].red, lines[l][w].red);
        }
    }
    // The mirror's inverse takes a box back to the page.
    double x = 489.5, y = 700;
    m_extractor.GetInverseMirrorMatrix().Mult(x, y);
    EXPECT_DOUBLE_EQ(122.5, x);

    UString xml;
    m_extractor.GetAsXML(xml, TextExtractor::e_words_as_elements | TextExtractor::e_output_bbox);
    EXPECT_NE(std::string::npos, xml.ToUtf8().find("<Word box=\"489.5, 700, 10, 7\">DC</Word>\n"
                                                   "<Word box=\"499.5, 700, 2.5, 7\"> </Word>\n"
                                                   "<Word box=\"502, 700, 10, 7\">BA</Word>\n"))
        << xml.ToUtf8();
}

TEST_F(MirroredModeTest, RunsJoinAndPartWordsByTheirGapsInTheMirror) {
    // The text "ab" from 100 to 110, then "cd" drawn from `x`; letters 5 wide and 10 high.
    struct Case {
        const char* name;
        const char* x;
        std::u16string page, mirrored;
    } cases[] = {
        // Narrower than 0.75 of a letter: one word in the mirror, two on the page.
        {"narrow gap", "112", u"AB CD\n", u"DCBA\n"},
        {"wide gap", "115", u"AB CD\n", u"DC BA\n"},
        // Two letters apart: one line on the page, two lines in the mirror.
        {"gap of two letters", "120", u"AB CD\n", u"DC\nBA\n"},
        // Drawn over the end of "ab" by more than 0.3 of the height: still one line.
        {"overlap", "106", u"ABCD\n", u"DCBA\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc = plx::test::ContentDoc();
        Open(std::string("BT /R 10 Tf 100 700 Td (ab) Tj ET BT /R 10 Tf ") + c.x +
             " 700 Td (cd) Tj ET");
        EXPECT_EQ(c.page, Text(false));
        EXPECT_EQ(c.mirrored, Text(true));
    }
}

TEST_F(MirroredModeTest, ClipRectangleStaysOnThePage) {
    // Text on the left and the right of the page; the clip keeps the left half.
    Open("BT /R 10 Tf 100 700 Td (left) Tj ET BT /R 10 Tf 400 700 Td (right) Tj ET");
    const Rect clip(0, 0, 306, 792);
    EXPECT_EQ(u"TFEL\n", Text(true, 0, &clip));
    EXPECT_EQ(u"LEFT\n", Text(false, 0, &clip));
}

TEST_F(MirroredModeTest, RightToLeftLettersDrawnInDisplayOrderComeInReadingOrder) {
    // The letters of a Hebrew word drawn left to right as they are displayed: final mem,
    // vav, lamed, shin. The mirror reads them in the order written, and so does the page's
    // own reading order: the mirrored line is not turned round once more.
    const int font =
        plx::test::AddMappedRectFont(m_doc, 4, "<61> <05DD> <62> <05D5> <63> <05DC> <64> <05E9>");
    Open("BT /A 10 Tf 100 700 Td (abcd) Tj ET", "", "/A " + FontRef(font));
    EXPECT_EQ(u"\u05E9\u05DC\u05D5\u05DD\n", Text(true));
    EXPECT_EQ(u"\u05E9\u05DC\u05D5\u05DD\n", Text(false));
}
