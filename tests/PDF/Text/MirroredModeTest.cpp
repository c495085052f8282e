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
        const int rect = plx::test::AddType3Font(m_doc).font;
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

TEST_F(MirroredModeTest, ClipRectangleStaysOnThePage) {
    // Text on the left and the right of the page; the clip keeps the left half.
    Open("BT /R 10 Tf 100 700 Td (left) Tj ET BT /R 10 Tf 400 700 Td (right) Tj ET");
    const Rect clip(0, 0, 306, 792);
    EXPECT_EQ(u"TFEL\n", Text(true, 0, &clip));
    EXPECT_EQ(u"LEFT\n", Text(false, 0, &clip));
}
