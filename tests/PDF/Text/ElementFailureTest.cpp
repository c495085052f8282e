// What an element that fails costs the page: itself only. Each case puts one failing
// element between text before and text after it.
#include <zlib.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/UString.h"
#include "PDF/ContentDoc.h"
#include "PDF/Content/ContentNote.h"
#include "PDF/Font/FontTestSupport.h"
#include "PDF/PdfFile.h"
#include "PDF/Quillo.h"
#include "SDF/SDFDoc.h"
#include "Support/PdfBuilder.h"
#include "PDF/TextExtractor.h"
#include "Support/DecodeAll.h"

namespace {

using plx::PDF::ContentNote;
using plx::PDF::TextExtractor;

std::string Ref(int num) {
    return std::to_string(num) + " 0 R";
}

std::string Deflated(const std::string& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()), 9);
    out.resize(size);
    return out;
}

class ElementFailureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { plx::Quillo::Initialize(); }
    static void TearDownTestSuite() { plx::Quillo::Terminate(); }

    // Opens a page whose /Font resources hold Helvetica as /H and `fonts`, with `resources`
    // beside them.
    void Open(const std::string& content, const std::string& fonts = "",
              const std::string& resources = "") {
        const int helvetica = m_doc.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        m_doc.Open(content,
                   "<< /Font << /H " + Ref(helvetica) + " " + fonts + " >> " + resources + " >>");
    }
    std::u16string Extract() {
        m_extractor.Begin(m_doc.Page());
        plx::UString text;
        m_extractor.GetAsText(text, false);
        return std::u16string(text.CStr(), text.GetLength());
    }
    // The notes of the last page of the kind, joined by line feeds.
    std::string Notes(ContentNote::Kind kind) const {
        std::string joined;
        for (const ContentNote& note : m_extractor.GetNotes())
            if (note.kind == kind) joined += note.text + "\n";
        return joined;
    }

    plx::test::ContentDoc m_doc;
    TextExtractor m_extractor;
};

// Where TextUnicode.ttf is cut: inside its glyph table (bytes 512 to 670), after the glyph
// of the space.
constexpr size_t kGlyphTableCut = 560;

const std::string kBefore = "BT /H 12 Tf 72 700 Td (before) Tj ET ";
const std::string kAfter = " BT /H 12 Tf 72 600 Td (after) Tj ET";

} // namespace

TEST_F(ElementFailureTest, AnElementThatFailsCostsItselfOnly) {
    struct Case {
        const char* name;
        std::string middle;
        std::u16string expected;
    };
    const Case cases[] = {
        {"Do of a missing XObject", "/Missing Do", u"before\nafter\n"},
        {"sh of a missing shading", "/Missing sh", u"before\nafter\n"},
        {"an operand of the wrong kind", "[(a)] 0 d /H (big) Tf", u"before\nafter\n"},
        {"a font operand of the wrong kind", "BT (H) 12 Tf 72 650 Td (middle) Tj ET",
         u"before\nmiddle\nafter\n"},
        {"a tint transform that fails", "/Spot cs 0.5 sc BT /H 12 Tf 72 650 Td (middle) Tj ET",
         u"before\nmiddle\nafter\n"},
        {"a form with a damaged /BBox", "/DamagedBox Do", u"before\nmiddle\nafter\n"},
        {"a form with a damaged /Matrix", "/DamagedMatrix Do", u"before\nafter\n"},
        {"a form whose content cannot be decoded", "/Undecodable Do", u"before\nafter\n"},
        {"a form whose content draws a missing XObject", "/DrawsMissing Do",
         u"before\nmiddle\nafter\n"},
        {"a composite font without descendants", "BT /Composite 12 Tf 72 650 Td (middle) Tj ET",
         u"before\nmiddle\nafter\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc = plx::test::ContentDoc();
        const std::string middle_text = "BT /H 12 Tf 72 650 Td (middle) Tj ET";
        const std::string form = "/Type /XObject /Subtype /Form /Resources << /Font << /H 5 0 R "
                                 ">> >> ";
        m_doc.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        const int fails = m_doc.AddStream("/FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1]",
                                          "{ pop pop pop pop }");
        const int box = m_doc.AddStream(form + "/BBox [0 0 (x) 792]", middle_text);
        const int matrix =
            m_doc.AddStream(form + "/BBox [0 0 612 792] /Matrix [1 0 /a 1 0 0]", middle_text);
        const int undecodable =
            m_doc.AddStream(form + "/BBox [0 0 612 792] /Filter /NoSuchFilter", middle_text);
        const int missing =
            m_doc.AddStream(form + "/BBox [0 0 612 792]", "/Missing Do " + middle_text);
        const int composite = m_doc.Add("<< /Type /Font /Subtype /Type0 /BaseFont /X "
                                        "/Encoding /Identity-H >>");
        m_doc.Open(kBefore + c.middle + kAfter,
                   "<< /Font << /H 5 0 R /Composite " + Ref(composite) +
                       " >> /ColorSpace << /Spot [/Separation /Spot /DeviceRGB " + Ref(fails) +
                       "] >> /XObject << /DamagedBox " + Ref(box) + " /DamagedMatrix " +
                       Ref(matrix) + " /Undecodable " + Ref(undecodable) + " /DrawsMissing " +
                       Ref(missing) + " >> >>");
        EXPECT_EQ(c.expected, Extract());
        EXPECT_EQ("", Notes(ContentNote::e_content_cut));
    }
}

TEST_F(ElementFailureTest, RefusedFontsAreReadWithStandardStandIns) {
    struct Case {
        const char* name;
        std::string font;
        std::string shown;
        std::u16string expected;
        const char* stand_in;
    };
    const std::string type3 = "/Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix "
                              "[0.001 0 0 0.001 0 0] /CharProcs << >> ";
    const Case cases[] = {
        {"a non-standard name without descriptor", "/Subtype /Type1 /BaseFont /Tahoma", "Middle",
         u"Middle", "Helvetica stands in"},
        {"/FirstChar beyond 255", "/Subtype /Type1 /BaseFont /Times-Bold /FirstChar 300 "
         "/LastChar 310 /Widths [500]", "Middle", u"Middle", "Times-Bold stands in"},
        {"/LastChar below 0", "/Subtype /TrueType /BaseFont /Courier /FirstChar 0 /LastChar -1 "
         "/Widths [500]", "Middle", u"Middle", "Courier stands in"},
        {"a /Widths element that is no number", "/Subtype /Type1 /BaseFont /Helvetica-Bold "
         "/FirstChar 65 /LastChar 67 /Widths [500 /x 500]", "ABC", u"ABC",
         "Helvetica-Bold stands in"},
        {"a /Differences element neither number nor name",
         "/Subtype /Type1 /BaseFont /Helvetica /Encoding << /Differences [65 /B (x) 66 /A] >>",
         "AB", u"BA", "Helvetica stands in"},
        {"a Type 3 font without /Widths",
         type3 + "/Encoding << /Differences [65 /B /A] >> /FirstChar 65 /LastChar 66", "AB",
         u"BA", "Helvetica stands in"},
        {"its /ToUnicode still maps the codes", "/Subtype /Type1 /BaseFont /Tahoma /ToUnicode " +
         Ref(6), "ab", u"XY", "Helvetica stands in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc = plx::test::ContentDoc();
        const int font = m_doc.Add("<< /Type /Font " + c.font + " >>");
        m_doc.AddStream("", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                            "1 begincodespacerange <00> <FF> endcodespacerange\n"
                            "1 beginbfrange <61> <62> <0058> endbfrange\n"
                            "endcmap end end");
        Open("BT /H 12 Tf 72 700 Td (Before) Tj ET BT /Refused 12 Tf 72 650 Td (" + c.shown +
                 ") Tj ET BT /H 12 Tf 72 600 Td (After) Tj ET",
             "/Refused " + Ref(font));
        EXPECT_EQ(u"Before\n" + c.expected + u"\nAfter\n", Extract());
        const std::string notes = Notes(ContentNote::e_font_stand_in);
        EXPECT_NE(std::string::npos, notes.find("/Refused")) << notes;
        EXPECT_NE(std::string::npos, notes.find(c.stand_in)) << notes;
        // Read twice on the page, noted once.
        EXPECT_EQ(notes.find(" stands in"), notes.rfind(" stands in")) << notes;
    }
}

TEST_F(ElementFailureTest, DamagedFontBoxesAndGlyphProgramsKeepTheirText) {
    struct Case {
        const char* name;
        std::string font;
        std::string shown;
    };
    // A TrueType program cut inside its glyph table: the glyphs past the cut do not load.
    const int program = m_doc.AddStream(
        "", plx::test::ReadFontFixture("TextUnicode.ttf").substr(0, kGlyphTableCut));
    const std::string widths = "/FirstChar 32 /LastChar 126 /Widths [" +
                               [] {
                                   std::string w;
                                   for (int c = 32; c <= 126; ++c) w += " 600";
                                   return w;
                               }() +
                               "]";
    const Case cases[] = {
        {"a /FontBBox with a name in it",
         "/Subtype /Type1 /BaseFont /Helvetica " + widths +
             " /FontDescriptor << /Type /FontDescriptor /FontName /Helvetica /Flags 32 "
             "/FontBBox [0 0 /x 1000] /ItalicAngle 0 /Ascent 700 /Descent -200 /StemV 80 >>",
         "HELLO WORLD"},
        {"a /FontBBox of two numbers",
         "/Subtype /TrueType /BaseFont /Arial " + widths +
             " /FontDescriptor << /Type /FontDescriptor /FontName /Arial /Flags 32 "
             "/FontBBox [0 0] /ItalicAngle 0 /Ascent 700 /Descent -200 /StemV 80 >>",
         "HELLO WORLD"},
        {"a truncated TrueType program",
         "/Subtype /TrueType /BaseFont /Helvetica /Encoding /WinAnsiEncoding " + widths +
             " /FontDescriptor << /Type /FontDescriptor /FontName /Helvetica /Flags 32 "
             "/FontBBox [0 0 1000 1000] /ItalicAngle 0 /Ascent 700 /Descent -200 /StemV 80 "
             "/FontFile2 " + Ref(program) + " >>",
         "AB BA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int font = m_doc.Add("<< /Type /Font " + c.font + " >>");
        Open("BT /H 12 Tf 72 700 Td (Before) Tj ET BT /D 12 Tf 72 650 Td (" + c.shown +
                 ") Tj ET BT /H 12 Tf 72 600 Td (After) Tj ET",
             "/D " + Ref(font));
        const std::u16string shown(c.shown.begin(), c.shown.end());
        EXPECT_EQ(u"Before\n" + shown + u"\nAfter\n", Extract());
        EXPECT_EQ("", Notes(ContentNote::e_font_stand_in));
    }
}

TEST_F(ElementFailureTest, ContentPastTheDecodedSizeLimitSaysWhereItWasCut) {
    const plx::test::ScopedDecodeLimit limit(64 * 1024);
    const std::string spaces(100 * 1024, ' ');
    const std::string lost = "BT /H 12 Tf 72 620 Td (lost) Tj ET";

    // A form's content: the form loses its rest, the page goes on after it.
    const int h = m_doc.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    const int big = m_doc.AddStream(
        "/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /Font << /H " + Ref(h) +
            " >> >> /Filter /FlateDecode",
        Deflated("BT /H 12 Tf 72 650 Td (inside) Tj ET" + spaces + lost));
    m_doc.Open(kBefore + "/Big Do" + kAfter,
               "<< /Font << /H " + Ref(h) + " >> /XObject << /Big " + Ref(big) + " >> >>");
    EXPECT_EQ(u"before\ninside\nafter\n", Extract());
    EXPECT_EQ("The content of object " + std::to_string(big) +
                  " was cut short (Decoded data exceeds the limit of 65536 bytes); what follows "
                  "is not read\n",
              Notes(ContentNote::e_content_cut));

    // The page's content.
    plx::test::PdfBuilder b;
    b.Set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.Set(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.Set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
             "/Resources << /Font << /H 5 0 R >> >> >>");
    b.AddStream("/Filter /FlateDecode", Deflated(kBefore + spaces + lost + kAfter));
    b.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    plx::test::PdfFile file(b.Build("/Root 1 0 R"));
    m_extractor.Begin(plx::PDF::Page(file->GetSDFDoc().GetObj(3)));
    plx::UString text;
    m_extractor.GetAsText(text, false);
    EXPECT_EQ(u"before\n", std::u16string(text.CStr(), text.GetLength()));
    EXPECT_EQ("The page's content was cut short (Decoded data exceeds the limit of 65536 "
              "bytes); what follows is not read\n",
              Notes(ContentNote::e_content_cut));
}
