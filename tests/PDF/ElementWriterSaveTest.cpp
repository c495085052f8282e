// Pages written with the element builder and writer, in fonts the library created, saved in
// every form and opened again: qpdf --check passes on the saved files (when qpdf is
// installed), and the text reads back in its place, through the library and through
// pdftotext (when poppler-utils is installed).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Common/UString.h"
#include "PDF/Element.h"
#include "PDF/ElementBuilder.h"
#include "PDF/ElementWriter.h"
#include "PDF/Font.h"
#include "PDF/Font/FontTestSupport.h"
#include "PDF/PDFDoc.h"
#include "PDF/Page.h"
#include "PDF/PageIterator.h"
#include "PDF/PdfFile.h"
#include "PDF/TextExtractor.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"
#include "SDF/SDFDoc.h"
#include "Support/PdfBuilder.h"

namespace plx::PDF {
namespace {

namespace fs = std::filesystem;

// A page of 300 x 200 whose own content shows "Old" in its font /F1.
std::string PageWithText() {
    test::PdfBuilder b;
    b.Add("<< /Type /Catalog /Pages 2 0 R >>");
    b.Add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.Add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R "
          "/Resources << /Font << /F1 5 0 R >> >> >>");
    b.AddStream("", "BT /F1 12 Tf 20 170 Td (Old) Tj ET");
    b.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    return b.Build("/Root 1 0 R");
}

// Whether `command` exits with 0 (or, for qpdf, 3: warnings only).
bool Passes(const std::string& command) {
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    return status == 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 3);
}

std::string Output(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

// One word the extractor found and where.
struct Word {
    std::string text;
    Rect box;
};

std::vector<Word> WordsOfFirstPage(PDFDoc& doc) {
    TextExtractor extractor;
    extractor.Begin(*doc.PageBegin());
    std::vector<Word> words;
    for (auto line = extractor.GetFirstLine(); line.IsValid(); line = line.GetNextLine())
        for (auto word = line.GetFirstWord(); word.IsValid(); word = word.GetNextWord())
            words.push_back(
                {UString(word.GetString(), word.GetStringLen()).ToUtf8(), word.GetBBox()});
    return words;
}

class ElementWriterSaveTest : public test::FixtureFontTest {
protected:
    void TearDown() override {
        std::error_code ec;
        fs::remove(m_out, ec);
        test::FixtureFontTest::TearDown();
    }
    // Writes `text` at (x, y) in `font` of size 12 in front of the page's content.
    void WriteText(Page page, const Font& font, const char* text, double x, double y) {
        ElementBuilder builder;
        ElementWriter writer;
        writer.Begin(page, ElementWriter::e_in_front);
        writer.WriteElement(*builder.CreateTextBegin(font, 12));
        Element* run = builder.CreateTextRun(UString(text), font);
        run->SetTextMatrix(1, 0, 0, 1, x, y);
        writer.WriteElement(*run);
        writer.WriteElement(*builder.CreateTextEnd());
        writer.WriteElement(*builder.CreateRect(x, y - 4, 100, 1));
        writer.End();
    }
    // Saves `doc` to the test's output file and checks it with qpdf.
    void SaveChecked(PDFDoc& doc, uint32_t flags) {
        doc.GetSDFDoc().Save(UString(m_out.string()), flags, nullptr, "%PDF-1.7");
        if (m_qpdf) {
            EXPECT_TRUE(Passes("qpdf --check '" + m_out.string() + "'"));
        }
    }

    const fs::path m_out =
        fs::temp_directory_path() / ("plx-writer-save-" + std::to_string(::getpid()) + ".pdf");
    const bool m_qpdf = Passes("qpdf --version");
};

// The fonts the library creates, each with a line of text, on a page that already has text;
// the created fonts become embedded CID fonts when saved, and every line reads back.
TEST_F(ElementWriterSaveTest, WrittenTextInCreatedFontsReadsBackAfterEverySave) {
    struct Line {
        const char* text;
        std::function<Font(SDF::SDFDoc&)> font;
    };
    const Line lines[] = {
        {"Standard", [](SDF::SDFDoc& d) { return Font::Create(d, Font::e_times_roman); }},
        {"Named", [](SDF::SDFDoc& d) { return Font::CreateByName(d, "Arial"); }},
        {"Alike",
         [](SDF::SDFDoc& d) { return Font::CreateLike(d, Font::Create(d, Font::e_helvetica)); }},
    };
    for (uint32_t flags : {0u, uint32_t(SDF::SDFDoc::e_no_object_streams),
                           uint32_t(SDF::SDFDoc::e_incremental_update)}) {
        SCOPED_TRACE(flags);
        {
            test::PdfFile file(PageWithText());
            double y = 130;
            for (const Line& line : lines) {
                WriteText(*file->PageBegin(), line.font(file->GetSDFDoc()), line.text, 20, y);
                y -= 40;
            }
            SaveChecked(file.Doc(), flags);
        }
        PDFDoc saved{UString(m_out.string())};
        const std::vector<Word> words = WordsOfFirstPage(saved);
        ASSERT_EQ(4u, words.size());
        EXPECT_EQ("Old", words[0].text);
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(lines[i].text);
            EXPECT_EQ(lines[i].text, words[i + 1].text);
            // The baseline is where the text was put; the word's box holds it.
            const double baseline = 130 - 40.0 * static_cast<double>(i);
            EXPECT_NEAR(20, words[i + 1].box.x1, 1.5);
            EXPECT_LT(words[i + 1].box.y1, baseline + 1);
            EXPECT_GT(words[i + 1].box.y2, baseline + 5);
        }
        if (Passes("pdftotext -v")) {
            // Its line spacing is its own: the words and their order are compared.
            std::istringstream words(Output("pdftotext -q '" + m_out.string() + "' -"));
            std::string text;
            for (std::string word; words >> word;) text += word + " ";
            EXPECT_EQ("Old Standard Named Alike ", text);
        }
    }
}

// A saved file opened again takes more text in a new created font and an update; both
// saves' text reads back, and the font of the first save stays an embedded CID font.
TEST_F(ElementWriterSaveTest, ASavedPageTakesMoreTextAndAnUpdate) {
    {
        test::PdfFile file(PageWithText());
        WriteText(*file->PageBegin(), Font::CreateByName(file->GetSDFDoc(), "Arial"), "First", 20,
                  120);
        SaveChecked(file.Doc(), 0);
    }
    {
        PDFDoc saved{UString(m_out.string())};
        WriteText(*saved.PageBegin(), Font::CreateByName(saved.GetSDFDoc(), "Arial"), "Second", 20,
                  60);
        SaveChecked(saved, SDF::SDFDoc::e_incremental_update);
    }
    PDFDoc reread{UString(m_out.string())};
    std::string text;
    for (const Word& word : WordsOfFirstPage(reread)) text += word.text + " ";
    EXPECT_EQ("Old First Second ", text);
    SDF::Obj* fonts = (*reread.PageBegin()).GetResourceDict()->FindObj(SDF::Name(SDF::e_Font));
    ASSERT_TRUE(fonts && fonts->IsDict());
    int embedded = 0;
    for (auto it = fonts->DictBegin(), end = fonts->DictEnd(); it != end; ++it) {
        const SDF::Obj* descendants = it.Value()->FindObj(SDF::Name(SDF::e_DescendantFonts));
        if (!descendants) continue;
        const SDF::Obj* descriptor =
            descendants->GetAt(0)->FindObj(SDF::Name(SDF::e_FontDescriptor));
        embedded += descriptor && descriptor->FindObj(SDF::Name(SDF::e_FontFile3)) ? 1 : 0;
    }
    EXPECT_EQ(2, embedded);
}

} // namespace
} // namespace plx::PDF
