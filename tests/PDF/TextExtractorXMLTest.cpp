/*
 * Checks the XML that an extractor writes for a result made from a single run of text. The fixture
 * builds a small PDF in memory for its fonts, and Fill turns a string into a run, puts it in a
 * flow and flattens that into the extractor's store. Xml then returns the output as a byte string
 * for either encoding. The tests compare whole documents or look for one fragment, covering the
 * output flags, escaping, font names and serif styles.
 */
#include "PDF/TextExtractor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PDF/Font.h"
#include "PDF/Font/FontTestSupport.h"
#include "PDF/Text/EmitContext.h"
#include "PDF/Text/RunFixture.h"
#include "PDF/Text/TextResultBuilder.h"
#include "Support/PdfBuilder.h"

using plx::UString;
using plx::PDF::TextExtractor;

namespace {

// Three fonts: 1 Helvetica (not serif), 2 a subset of Times-Roman with a style (serif),
// 6 Times-Roman without a descriptor (serif by its face).
std::string XMLFontsFile() {
    // Objects are numbered in the order they are added, from 1. The references to descriptors 3
    // and 4, the root 5 and the font numbers given to Fill all rely on that, so a new object
    // belongs at the end.
    plx::test::PdfBuilder b;
    b.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FontDescriptor 3 0 R >>");
    b.Add("<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+Times-Roman,Bold "
          "/FirstChar 32 /LastChar 32 /Widths [250] /FontDescriptor 4 0 R >>");
    b.Add("<< /Type /FontDescriptor /FontName /Helvetica /Flags 32 >>");
    // Flags 34 is 32 + 2, and 2 is the serif bit of a font descriptor; Helvetica's 32 leaves it
    // clear.
    b.Add("<< /Type /FontDescriptor /FontName /Times-Roman /Flags 34 >>");
    b.Add("<< /Type /Catalog >>");
    b.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>");
    return b.Build("/Root 5 0 R");
}

class TextExtractorXMLTest : public plx::test::LibraryTest {
protected:
    // The document's fonts use the library: it goes before the library stops.
    void SetUp() override {
        LibraryTest::SetUp();
        m_doc = std::make_unique<plx::test::MemoryDoc>(XMLFontsFile());
    }
    void TearDown() override {
        m_doc.reset();
        LibraryTest::TearDown();
    }

    // The extractor's result: one flow of one line of `text` in font `font_num`, the words
    // split at blanks; glyphs 5 wide and 10 high from (0, 700), colour red. The font's face
    // is the one the engine would have kept from reading the text in it.
    void Fill(const std::u16string& text, int font_num = 1) {
        auto run = plx::test::MakeRun(text, 0, 700, 5, 10, 1, 255, m_doc->Obj(font_num));
        // The font is read from the run here because the run is moved into the flow a few lines
        // below and can't be used after that.
        const plx::PDF::Font font(run->GetFont());
        m_faces[run->GetFont()] = {font.GetName(), font.IsSerif()};
        plx::PDF::FlowChain flows(1);
        flows[0].AddBlock(std::move(run));
        m_ex.GetResultStore().Reset(~0);
        plx::PDF::EmitContext context;
        // Flatten gets the faces through this pointer, so the entry for the run's font has to be
        // in the map before the call.
        context.faces = &m_faces;
        m_ex.GetResultStore().Flatten(flows, context);
    }
    std::string Xml(int32_t flags) {
        UString s;
        m_ex.GetAsXML(s, flags);
        // UTF-16 output is expected to write characters beyond ASCII as numeric references, so
        // ASCII is enough to hold it; the other output carries them as they are and needs UTF-8.
        return flags & TextExtractor::e_output_utf16 ? s.ToAscii() : s.ToUtf8();
    }

    std::unique_ptr<plx::test::MemoryDoc> m_doc;
    plx::PDF::FontFaces m_faces;
    TextExtractor m_ex;
};

// No page is read in these tests, so the page element is expected with number 0, no rotation and
// boxes of 612 by 792.
std::string Head(const char* encoding) {
    return std::string("<?xml version=\"1.0\" encoding=\"") + encoding +
           "\" ?>\n<Page num=\"0\" crop_box=\"0, 0, 612, 792\" media_box=\"0, 0, 612, 792\" "
           "rotate=\"0\">\n";
}

} // namespace

TEST_F(TextExtractorXMLTest, EmptyResultIsThePageAlone) {
    EXPECT_EQ(Head("utf-8") + "</Page>\n", Xml(0));
}

TEST_F(TextExtractorXMLTest, WithoutFlagsLinesHoldTheirWordsInline) {
    Fill(u"Hello world");
    // The line end comes after the opening Line tag but not before the closing one, and the words
    // are parted by one blank.
    EXPECT_EQ(Head("utf-8") + "<Flow id=\"1\">\n<Para id=\"0\">\n<Line>\nHello world</Line>\n"
                              "</Para>\n</Flow>\n</Page>\n",
              Xml(0));
}

TEST_F(TextExtractorXMLTest, EveryFlagGivesWordElementsBoxesStylesAndReferences) {
    Fill(u"Hello w\u00E9rld");
    const std::string style =
        " style=\"font-family:Helvetica; font-size:10; sans-serif; color: #FF0000;\"";
    // A box is written as left, bottom, width and height: the second word starts after six glyphs
    // of 5, at 30, and is 25 wide. The style stands on the line alone, as both words share it.
    EXPECT_EQ(Head("utf-16") + "<Flow id=\"1\">\n<Para id=\"0\">\n"
                               "<Line box=\"0, 700, 55, 10\"" + style + ">\n"
                               "<Word box=\"0, 700, 25, 10\">Hello</Word>\n"
                               "<Word box=\"30, 700, 25, 10\">w&#xE9;rld</Word>\n"
                               "</Line>\n</Para>\n</Flow>\n</Page>\n",
              Xml(TextExtractor::e_words_as_elements | TextExtractor::e_output_bbox |
                  TextExtractor::e_output_style_info | TextExtractor::e_output_utf16));
}

TEST_F(TextExtractorXMLTest, TextIsEscapedAndKeptAsUTF8) {
    Fill(u"a<b w\u00E9rld");
    EXPECT_NE(std::string::npos, Xml(0).find("a&lt;b w\xC3\xA9rld</Line>"));
}

TEST_F(TextExtractorXMLTest, SerifFontsAndSubsetNamesInTheStyle) {
    Fill(u"Serif", 2);
    const auto style = m_ex.GetFirstLine().GetStyle();
    // Both the subset prefix "ABCDEF+" and the ",Bold" after the name must be gone. A serif font
    // shows in the style string only by the lack of the "sans-serif" entry.
    EXPECT_EQ(UString("Times-Roman"), style.GetFontName());
    EXPECT_TRUE(style.IsSerif());
    EXPECT_NE(std::string::npos,
              Xml(TextExtractor::e_output_style_info)
                  .find(" style=\"font-family:Times-Roman; font-size:10; color: #FF0000;\""));
}

TEST_F(TextExtractorXMLTest, StandardSerifFontWithoutDescriptorIsStyledSerif) {
    // Object 6 has no descriptor and so no serif flag to read; the answer has to come from the
    // font's name.
    Fill(u"Plain", 6);
    EXPECT_NE(std::string::npos,
              Xml(TextExtractor::e_output_style_info)
                  .find(" style=\"font-family:Times-Roman; font-size:10; color: #FF0000;\""));
}

TEST_F(TextExtractorXMLTest, NulInTheTextIsATabInBothEncodings) {
    // The length 5 is needed: without it the string would end at the NUL and hold just "a".
    Fill(std::u16string(u"a\0b c", 5));
    EXPECT_NE(std::string::npos, Xml(0).find("<Line>\na\tb c</Line>"));
    // The same tab is a raw character in UTF-8 output but a numeric reference in UTF-16 output, so
    // each form needs its own expected text.
    const std::string utf16 = Xml(TextExtractor::e_output_utf16);
    EXPECT_NE(std::string::npos, utf16.find("<Line>\na&#x09;b c</Line>")) << utf16;
}
