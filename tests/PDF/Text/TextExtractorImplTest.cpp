// The engine on real pages: fixtures written here with standard fonts (the real road through
// outlines) and with a Type 3 font of rectangle glyphs for exact geometry.
#include "PDF/Text/TextExtractorImpl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "Common/UString.h"
#include "Filters/MemoryFilter.h"
#include "PDF/ContentDoc.h"
#include "PDF/Quillo.h"
#include "PDF/Text/TPara.h"
#include "PDF/Text/TextResultBuilder.h"
#include "PDF/ElementReader.h"
#include "PDF/Element.h"
#include "PDF/TextExtractor.h"
#include "SDF/SDFDoc.h"
#include "PDF/Text/EngineFixtures.h"

using plx::UString;
using plx::PDF::Rect;
using plx::PDF::TextExtractor;
using plx::test::AddMappedRectFont;
using plx::test::AddType3Font;
using plx::test::ExpectBox;
using plx::test::FontRef;

namespace {

class TextExtractorImplTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { plx::Quillo::Initialize(); }
    static void TearDownTestSuite() { plx::Quillo::Terminate(); }

    // Opens a page with `content`, whose /Font resources are Helvetica as /H, Times-Roman as
    // /T, Times-Italic as /I and the rectangle font as /R, plus `fonts_extra`; other resources
    // in `resources_extra`.
    void Open(const std::string& content, const std::string& resources_extra = "",
              const std::string& page_extra = "", const std::string& fonts_extra = "") {
        m_doc.Open(content, AddFonts(resources_extra, fonts_extra), page_extra);
    }
    // The file Open would open, with the same resources.
    std::string Build(const std::string& content, const std::string& resources_extra = "") {
        return m_doc.Build(content, AddFonts(resources_extra, ""));
    }
    // The plain text of the open page as `engine`, given `limits`, reads and writes it with
    // hidden text removed.
    std::u16string ExtractWithoutHiddenText(plx::PDF::TextExtractorImpl& engine,
                                            const plx::PDF::PageBudget::Limits& limits) {
        engine.SetPageLimits(limits);
        plx::PDF::FlowChain flows =
            engine.ProcessPage(m_doc.Page().GetSDFObj(), nullptr,
                               ~static_cast<uint32_t>(TextExtractor::e_remove_hidden_text));
        plx::PDF::TextResultBuilder out;
        out.Reset(~TextExtractor::e_remove_hidden_text);
        engine.WriteFlows(flows, out);
        return std::u16string(out.GetText());
    }
    // A 1 x 1 grey image XObject of value `grey`, `entries` added to its dictionary.
    int AddImage(char grey, const std::string& entries = "") {
        return m_doc.AddStream("/Type /XObject /Subtype /Image /Width 1 /Height 1 "
                               "/BitsPerComponent 8 /ColorSpace /DeviceGray" +
                                   entries,
                               std::string(1, grey));
    }
    // Adds the fonts of Open to the document; returns the page's resources.
    std::string AddFonts(const std::string& resources_extra, const std::string& fonts_extra) {
        const int type3 = AddType3Font(m_doc);
        const int helvetica = m_doc.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        const int times = m_doc.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>");
        const int italic = m_doc.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Italic >>");
        return "<< /Font << /H " + FontRef(helvetica) + " /T " + FontRef(times) + " /I " +
               FontRef(italic) + " /R " + FontRef(type3) + " " + fonts_extra + " >> " +
               resources_extra + " >>";
    }
    struct TextCase {
        std::string content;
        std::u16string expected;
    };
    // Checks the plain text of each case's content, each on a page of its own.
    void ExpectTexts(const std::vector<TextCase>& cases) {
        for (const TextCase& c : cases) {
            SCOPED_TRACE(c.content);
            m_doc = plx::test::ContentDoc();
            Open(c.content);
            EXPECT_EQ(c.expected, Extract());
        }
    }
    std::u16string Extract(int32_t flags = 0, const Rect* clip = nullptr) {
        m_extractor.Begin(m_doc.Page(), clip, flags);
        UString text;
        m_extractor.GetAsText(text, false);
        return std::u16string(text.CStr(), text.GetLength());
    }
    std::vector<Rect> WordBoxes() {
        std::vector<Rect> boxes;
        for (auto line = m_extractor.GetFirstLine(); line.IsValid(); line = line.GetNextLine())
            for (auto w = line.GetFirstWord(); w.IsValid(); w = w.GetNextWord())
                boxes.push_back(w.GetBBox());
        return boxes;
    }

    plx::test::ContentDoc m_doc;
    TextExtractor m_extractor;
};

} // namespace

TEST_F(TextExtractorImplTest, StandardFontTextGivesWordsInOrder) {
    Open("BT /H 12 Tf 72 700 Td (Hello world) Tj 0 -14 Td (second line) Tj ET");
    EXPECT_EQ(u"Hello world\nsecond line\n", Extract());
    EXPECT_EQ(4, m_extractor.GetWordCount());
    const auto first = m_extractor.GetFirstLine().GetFirstWord();
    ASSERT_TRUE(first.IsValid());
    const Rect box = first.GetBBox();
    EXPECT_NEAR(72, box.x1, 1);
    EXPECT_GT(box.x2, box.x1 + 20); // "Hello" at 12 points
    EXPECT_LT(box.y1, 702);
    EXPECT_GT(box.y2, 706);
    EXPECT_EQ("Helvetica", first.GetStyle().GetFontName().ToUtf8());
    EXPECT_DOUBLE_EQ(12, first.GetStyle().GetFontSize());
}

TEST_F(TextExtractorImplTest, Type3GlyphsTakeTheirBoxesFromWhatTheyPaint) {
    // Rectangles 5 wide and 7 high at 10 points; the blank advances by 2.5.
    Open("BT /R 10 Tf 100 700 Td (ab cd) Tj ET");
    EXPECT_EQ(u"AB CD\n", Extract());
    const std::vector<Rect> boxes = WordBoxes();
    ASSERT_EQ(2u, boxes.size());
    ExpectBox(Rect(100, 700, 110, 707), boxes[0]);
    ExpectBox(Rect(112.5, 700, 122.5, 707), boxes[1]);
}

TEST_F(TextExtractorImplTest, RotatedCaptionIsReadAlongItsBaseline) {
    // A line of body text and a caption turned a quarter turn beside it.
    Open("BT /R 10 Tf 100 700 Td (body text) Tj ET "
         "BT /R 10 Tf 0 1 -1 0 300 500 Tm (side caption) Tj ET");
    const std::u16string text = Extract();
    EXPECT_NE(std::u16string::npos, text.find(u"BODY TEXT\n"));
    EXPECT_NE(std::u16string::npos, text.find(u"SIDE CAPTION\n"));
    // The caption's words stand one above the other on the page.
    for (auto line = m_extractor.GetFirstLine(); line.IsValid(); line = line.GetNextLine()) {
        auto word = line.GetFirstWord();
        if (std::u16string(word.GetString(), word.GetStringLen()) != u"SIDE") continue;
        const Rect side = word.GetBBox(), caption = word.GetNextWord().GetBBox();
        ExpectBox(Rect(293, 500, 300, 520), side);
        ExpectBox(Rect(293, 522.5, 300, 557.5), caption);
        return;
    }
    ADD_FAILURE() << "no caption line";
}

TEST_F(TextExtractorImplTest, TwoColumnsAreReadColumnByColumnAfterTheirHeading) {
    std::string content = "BT /R 14 Tf 72 740 Td (heading across) Tj ET";
    const char* left[] = {"left column line one of prose", "left column line two of prose",
                          "left column line three of prose", "left column line four of prose"};
    const char* right[] = {"right column line one of prose", "right column line two of prose",
                           "right column line three of prose", "right column line four of prose"};
    // Drawn column by column, as typesetters do; the lines of both columns share baselines.
    for (const char* const* column : {left, right}) {
        const std::string x = column == left ? "72" : "320";
        for (int i = 0; i < 4; ++i)
            content += " BT /R 10 Tf " + x + " " + std::to_string(700 - 12 * i) + " Td (" +
                       column[i] + ") Tj ET";
    }
    Open(content);
    EXPECT_EQ(u"HEADING ACROSS\nLEFT COLUMN LINE ONE OF PROSE\nLEFT COLUMN LINE TWO OF PROSE\n"
              u"LEFT COLUMN LINE THREE OF PROSE\nLEFT COLUMN LINE FOUR OF PROSE\n"
              u"RIGHT COLUMN LINE ONE OF PROSE\nRIGHT COLUMN LINE TWO OF PROSE\n"
              u"RIGHT COLUMN LINE THREE OF PROSE\nRIGHT COLUMN LINE FOUR OF PROSE\n",
              Extract());
}

TEST_F(TextExtractorImplTest, PageClipAndFormBoxesDropGlyphsOutsideThem) {
    struct Case {
        const char* name;
        std::string content;
        std::string page_extra;
        const Rect* clip;
        std::u16string expected;
    };
    const Rect left_half(0, 0, 300, 792), far_away(1000, 1000, 1100, 1100);
    const Case cases[] = {
        {"clip keeps the left half", "BT /R 10 Tf 100 700 Td (keep) Tj 300 0 Td (drop) Tj ET", "",
         &left_half, u"KEEP\n"},
        {"clip away from the page", "BT /R 10 Tf 100 700 Td (none) Tj ET", "", &far_away, u""},
        {"crop box", "BT /R 10 Tf 100 700 Td (keep) Tj 0 -600 Td (drop) Tj ET",
         "/CropBox [0 400 612 792]", nullptr, u"KEEP\n"},
        {"form box", "q 1 0 0 1 100 100 cm /F Do Q", "", nullptr, u"IN\n"},
        {"within one unit of the edge", "BT /R 10 Tf 300.5 700 Td (ab) Tj ET", "", &left_half,
         u"A\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc = plx::test::ContentDoc();
        const int f = m_doc.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 50 50]",
                                      "BT /R 10 Tf 10 10 Td (in) Tj 200 0 Td (out) Tj ET");
        Open(c.content, "/XObject << /F " + FontRef(f) + " >>", c.page_extra);
        EXPECT_EQ(c.expected, Extract(0, c.clip));
    }
}

TEST_F(TextExtractorImplTest, DamagedPageBoxesAreReadAroundWithANote) {
    struct Case {
        const char* name;
        std::string page_extra;
        std::string note;
    };
    const Case cases[] = {
        {"media box without area", "/MediaBox [0 0 0 0]",
         "The media box [0 0 0 0] has no area; the page is read as US Letter [0 0 612 792]"},
        {"crop box outside the media box", "/CropBox [1000 1000 1600 1800]",
         "The crop box [1000 1000 1600 1800] has no area within the media box [0 0 612 792]; "
         "the media box is read instead"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc = plx::test::ContentDoc();
        Open("BT /R 10 Tf 100 700 Td (kept) Tj ET", "", c.page_extra);
        EXPECT_EQ(u"KEPT\n", Extract());
        const auto& notes = m_extractor.GetNotes();
        ASSERT_EQ(1u, notes.size());
        EXPECT_EQ(plx::PDF::ContentNote::e_read_around, notes[0].kind);
        EXPECT_EQ(c.note, notes[0].text);
    }
}

TEST_F(TextExtractorImplTest, HiddenAndInvisibleTextFollowTheirSwitches) {
    const int32_t hidden = TextExtractor::e_remove_hidden_text;
    const int32_t invisible = TextExtractor::e_no_invisible_text;
    struct Case {
        const char* name;
        std::string content;
        int32_t flags;
        std::u16string expected;
    };
    // /I is an opaque image, /M the same image with a soft mask; both cover 90..290 x 690..740.
    const std::string under = "BT /R 10 Tf 100 700 Td (under) Tj ET ";
    const std::string image = "q 200 0 0 50 90 690 cm /I Do Q ";
    const Case cases[] = {
        {"text under an opaque image goes", under + image, hidden, u""},
        {"and stays without the switch", under + image, 0, u"UNDER\n"},
        {"text drawn after the image stays", image + under, hidden, u"UNDER\n"},
        {"a soft-masked image hides nothing", under + "q 200 0 0 50 90 690 cm /M Do Q", hidden,
         u"UNDER\n"},
        {"a clipping path drops what it cuts away",
         "q 0 0 150 792 re W n BT /R 10 Tf 100 700 Td (ab) Tj 100 0 Td (cd) Tj ET Q", hidden,
         u"AB\n"},
        {"clipping paths count only with the switch",
         "q 0 0 150 792 re W n BT /R 10 Tf 100 700 Td (ab) Tj 100 0 Td (cd) Tj ET Q", 0,
         u"AB\nCD\n"},
        {"invisible outline text is read", "BT 3 Tr /H 10 Tf 100 700 Td (ocr) Tj ET", 0, u"ocr\n"},
        {"and dropped with its switch", "BT 3 Tr /H 10 Tf 100 700 Td (ocr) Tj ET", invisible, u""},
        {"invisible Type 3 text stays", "BT 3 Tr /R 10 Tf 100 700 Td (ab) Tj ET", invisible,
         u"AB\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc = plx::test::ContentDoc();
        const int mask = AddImage('\x80');
        const int opaque = AddImage('\0');
        const int masked = AddImage('\0', " /SMask " + FontRef(mask));
        Open(c.content, "/XObject << /I " + FontRef(opaque) + " /M " + FontRef(masked) + " >>");
        EXPECT_EQ(c.expected, Extract(c.flags));
    }
}

TEST_F(TextExtractorImplTest, TextDrawnTwiceIsKeptOnceUnlessAsked) {
    // Fake bold: the same run drawn again a quarter point to the right.
    Open("BT /H 10 Tf 100 700 Td (bold) Tj ET BT /H 10 Tf 100.25 700 Td (bold) Tj ET");
    EXPECT_EQ(u"bold\n", Extract());
    // Both copies stay; overlapping this much they stand on lines of their own.
    EXPECT_EQ(u"bold\nbold\n", Extract(TextExtractor::e_no_dup_remove));
}

namespace {

size_t CountRuns(const plx::PDF::Block& block) {
    using plx::PDF::Block;
    switch (block.GetKind()) {
    case Block::e_run:
        return 1;
    case Block::e_line:
        return static_cast<const plx::PDF::TLine&>(block).runs.size();
    case Block::e_para: {
        size_t runs = 0;
        for (const auto& line : static_cast<const plx::PDF::TPara&>(block).lines)
            runs += line->runs.size();
        return runs;
    }
    }
    return 0;
}

// Helvetica's letters w, o, r, d at size 10, each shown on its own and the pen moved by its
// advance ("word" spelt letter by letter); `between` goes between "wo" and "rd".
std::string LettersOfWord(const std::string& between = "") {
    return "BT /H 10 Tf 100 700 Td (w) Tj 7.22 0 Td (o) Tj 5.56 0 Td " + between +
           "(r) Tj 3.33 0 Td (d) Tj ET";
}

} // namespace

TEST_F(TextExtractorImplTest, LettersDrawnOneByOneCarryOnTheirWordAsOneRun) {
    // A producer that shows every letter on its own, the pen where the letter before left
    // it, gives the page a run a word, as one string would: a page of a million such letters
    // keeps a run for every word, not for every letter. What parts them still does.
    const std::string image = "q 8 0 0 12 99.5 697 cm /I Do Q ";
    struct Case {
        const char* name;
        std::string content;
        std::u16string expected;
        size_t runs;
        bool hidden_removed = false;
    } cases[] = {
        {"one string", "BT /H 10 Tf 100 700 Td (word) Tj ET", u"word\n", 1},
        {"letter by letter", LettersOfWord(), u"word\n", 1},
        // At 10.5 points the advances are 7.581, 5.838 and 3.4965: written to three
        // decimals the pen goes on; to one, each letter stands on its own (and the line
        // still reads one word).
        {"positions to three decimals",
         "BT /H 10.5 Tf 100 700 Td (w) Tj 7.581 0 Td (o) Tj 5.838 0 Td (r) Tj 3.497 0 Td (d) Tj ET",
         u"word\n", 1},
        {"positions to one decimal",
         "BT /H 10.5 Tf 100 700 Td (w) Tj 7.6 0 Td (o) Tj 5.8 0 Td (r) Tj 3.5 0 Td (d) Tj ET",
         u"word\n", 4},
        {"letters placed by text matrices of their own",
         "BT /H 10 Tf 1 0 0 1 100 700 Tm (w) Tj 1 0 0 1 107.22 700 Tm (o) Tj "
         "1 0 0 1 112.78 700 Tm (r) Tj 1 0 0 1 116.11 700 Tm (d) Tj ET",
         u"word\n", 1},
        {"text matrices of another size",
         "BT /H 10 Tf 1 0 0 1 100 700 Tm (w) Tj "
         "1.5 0 0 1.5 107.22 700 Tm (o) Tj ET",
         u"wo\n", 2},
        {"a word space between", LettersOfWord("2.5 0 Td "), u"wo rd\n", 2},
        {"kerned back", LettersOfWord("-0.5 0 Td "), u"word\n", 2},
        {"another colour", LettersOfWord("1 0 0 rg "), u"word\n", 2},
        {"another font", LettersOfWord("/T 10 Tf "), u"word\n", 2},
        {"character spacing", LettersOfWord("0.01 Tc "), u"word\n", 3},
        {"a blank between", LettersOfWord("( ) Tj 2.78 0 Td "), u"wo rd\n", 2},
        {"the next line", "BT /H 10 Tf 100 700 Td (w) Tj 0 -12 Td (o) Tj ET", u"w\no\n", 2},
        // Drawn twice a quarter point apart, letter by letter: one copy stays.
        {"fake bold",
         LettersOfWord() + " BT /H 10 Tf 100.25 700 Td (w) Tj 7.22 0 Td (o) Tj "
                           "5.56 0 Td (r) Tj 3.33 0 Td (d) Tj ET",
         u"word\n", 1},
        // An image drawn over the first letter hides it alone: the letter is handed on
        // before the image is met, and the letters after it carry on without it.
        {"an image over the first letter",
         "BT /H 10 Tf 100 700 Td (w) Tj ET " + image +
             "BT /H 10 Tf 107.22 700 Td (o) Tj "
             "5.56 0 Td (rd) Tj ET",
         u"ord\n", 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc = plx::test::ContentDoc();
        Open(c.content, "/XObject << /I " + FontRef(AddImage('\0')) + " >>");
        const uint32_t flags =
            c.hidden_removed ? ~static_cast<uint32_t>(TextExtractor::e_remove_hidden_text) : ~0u;
        plx::PDF::TextExtractorImpl engine;
        plx::PDF::FlowChain flows = engine.ProcessPage(m_doc.Page().GetSDFObj(), nullptr, flags);
        size_t runs = 0;
        for (const auto& flow : flows)
            for (const auto& block : flow.blocks) runs += CountRuns(*block);
        plx::PDF::TextResultBuilder out;
        out.Reset(flags);
        engine.WriteFlows(flows, out);
        EXPECT_EQ(c.expected, std::u16string(out.GetText()));
        EXPECT_EQ(c.runs, runs);
    }
    // Twelve letters placed by Td, or by text matrices of their own (whose glyphs the run
    // moves into its own text space): the word's box, its letters' quads and the run's quad
    // are those of the one string, also past the eight glyphs whose boxes a run unites again
    // rather than keep.
    std::string by_moves = "BT /H 10 Tf 100 700 Td ", by_matrices = "BT /H 10 Tf ";
    const char* letters = "word";
    const char* advances[] = {"7.22", "5.56", "3.33", "5.56"};
    double x = 100;
    for (int i = 0; i < 12; ++i) {
        by_moves += std::string("(") + letters[i % 4] + ") Tj " + advances[i % 4] + " 0 Td ";
        by_matrices += "1 0 0 1 " + std::to_string(x) + " 700 Tm (" + letters[i % 4] + ") Tj ";
        x += std::stod(advances[i % 4]);
    }
    const std::string contents[3] = {"BT /H 10 Tf 100 700 Td (wordwordword) Tj ET", by_moves + "ET",
                                     by_matrices + "ET"};
    std::vector<Rect> boxes[3];
    std::vector<double> quads[3];
    plx::Common::Quad run_quads[3];
    m_extractor.GetResultStore().KeepUnitValues(true);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(contents[k]);
        m_doc = plx::test::ContentDoc();
        Open(contents[k]);
        Extract();
        boxes[k] = WordBoxes();
        quads[k] = m_extractor.GetResultStore().GetUnitQuads();
        plx::PDF::TextExtractorImpl engine;
        plx::PDF::FlowChain flows = engine.ProcessPage(m_doc.Page().GetSDFObj(), nullptr, ~0u);
        ASSERT_EQ(1u, flows.size());
        ASSERT_EQ(1u, flows[0].blocks.size());
        ASSERT_EQ(plx::PDF::Block::e_run, flows[0].blocks[0]->GetKind());
        run_quads[k] = static_cast<const plx::PDF::TRun&>(*flows[0].blocks[0]).GetQuad();
    }
    for (int k = 1; k < 3; ++k) {
        SCOPED_TRACE(contents[k]);
        ASSERT_EQ(1u, boxes[k].size());
        ExpectBox(boxes[0][0], boxes[k][0]);
        ASSERT_EQ(quads[0].size(), quads[k].size());
        for (size_t i = 0; i < quads[0].size(); ++i) EXPECT_NEAR(quads[0][i], quads[k][i], 1e-9);
        for (size_t i = 0; i < run_quads[0].size(); ++i)
            EXPECT_NEAR(run_quads[0][i], run_quads[k][i], 1e-9);
    }
}

TEST_F(TextExtractorImplTest, UnitsOfTextDrawnTwiceTakeTheLaterCharacterIndexes) {
    // Every character code is one byte: the second copy's characters follow the first's.
    constexpr uint32_t kFeed = plx::PDF::TextResultBuilder::kLineFeedCode;
    struct Case {
        const char* name;
        std::string content;
        std::u16string text;
        std::vector<uint32_t> codes;
    } cases[] = {
        {"a run drawn again",
         "BT /R 10 Tf 100 700 Td (ab) Tj ET BT 100.25 700 Td (ab) Tj ET",
         u"AB\n",
         {2, 3, kFeed}},
        {"a shadow of two lines",
         "BT /R 10 Tf 100 700 Td (ab) Tj 0 -20 Td (cd) Tj ET "
         "BT 100.5 700 Td (ab) Tj 0 -20 Td (cd) Tj ET",
         u"AB\nCD\n",
         {4, 5, kFeed, 6, 7, kFeed}},
    };
    m_extractor.GetResultStore().KeepUnitValues(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc = plx::test::ContentDoc();
        Open(c.content);
        EXPECT_EQ(c.text, Extract());
        EXPECT_EQ(c.codes, m_extractor.GetResultStore().GetUnitCodes());
        EXPECT_EQ(8 * c.codes.size(), m_extractor.GetResultStore().GetUnitQuads().size());
    }
}

TEST_F(TextExtractorImplTest, PlainTextAndWordCountAreThoseOfTheWholeResult) {
    // Plain text and the word count are written without boxes and styles, the other forms
    // with them: both must give the same text and count, whichever is read first.
    const int32_t hidden = TextExtractor::e_remove_hidden_text;
    const std::string lines = "BT /H 12 Tf 72 700 Td (\\256nd it, now-) Tj 0 -14 Td (here.) Tj ET";
    const std::string under = "BT /R 10 Tf 100 700 Td (under) Tj ET BT /R 10 Tf 100 600 Td (free) "
                              "Tj ET q 200 0 0 50 90 690 cm /I Do Q";
    const struct Case {
        const char* name;
        std::string content;
        int32_t flags;
    } cases[] = {
        {"ligature, punctuation and a hyphen at the line end", lines, 0},
        {"punctuation breaking words", lines, TextExtractor::e_punct_break},
        {"ligatures kept", lines, TextExtractor::e_no_ligatures},
        {"turned text with quadrilaterals",
         "BT /H 10 Tf 0 1 -1 0 100 100 Tm (ace) Tj ET BT /H 10 Tf 0 1 -1 0 300 100 Tm (ACE) Tj ET",
         0},
        {"text hidden under an image", under, hidden},
        {"paragraph of two columns",
         "BT /R 14 Tf 72 740 Td (heading across) Tj ET BT /R 10 Tf 72 700 Td (left one) Tj ET "
         "BT /R 10 Tf 320 700 Td (right one) Tj ET BT /R 10 Tf 72 688 Td (left two) Tj ET",
         0},
    };
    const auto read_text = [this] {
        UString text;
        m_extractor.GetAsText(text, false);
        return std::u16string(text.CStr(), text.GetLength());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc = plx::test::ContentDoc();
        const int image = m_doc.AddStream("/Type /XObject /Subtype /Image /Width 1 /Height 1 "
                                          "/BitsPerComponent 8 /ColorSpace /DeviceGray",
                                          std::string(1, '\0'));
        Open(c.content, "/XObject << /I " + FontRef(image) + " >>");
        const std::u16string text = Extract(c.flags);
        EXPECT_FALSE(text.empty());
        const int32_t words = m_extractor.GetWordCount();
        ASSERT_TRUE(m_extractor.GetFirstLine().IsValid());
        EXPECT_EQ(text, m_extractor.GetResultStore().GetText());
        EXPECT_EQ(words, m_extractor.GetResultStore().GetWordCount());

        m_extractor.Begin(m_doc.Page(), nullptr, c.flags);
        ASSERT_TRUE(m_extractor.GetFirstLine().IsValid());
        EXPECT_EQ(text, read_text());
        EXPECT_EQ(words, m_extractor.GetWordCount());
    }
}

TEST_F(TextExtractorImplTest, GlyphsOfOneFontShareTheirHeight) {
    // Lower and upper case of the standard font, turned a quarter turn so that the lines
    // carry quadrilaterals: the words take the font's height, not their letters' own, which
    // on the page is their width.
    Open("BT /H 10 Tf 0 1 -1 0 100 100 Tm (ace) Tj ET BT /H 10 Tf 0 1 -1 0 300 100 Tm (ACE) Tj "
         "ET");
    EXPECT_EQ(u"ace\nACE\n", Extract());
    const std::vector<Rect> boxes = WordBoxes();
    ASSERT_EQ(2u, boxes.size());
    EXPECT_GT(boxes[0].x2 - boxes[0].x1, 7); // more than the lowercase letters' own height
    EXPECT_NEAR(boxes[0].x2 - boxes[0].x1, boxes[1].x2 - boxes[1].x1, 1e-9);
}

TEST_F(TextExtractorImplTest, RightToLeftMappingsKeepEveryLetter) {
    // Code 'a' maps to LAM with a joiner after it, code 'b' to ALEF: each character's units
    // are put in visual order and none is lost.
    const int font = AddMappedRectFont(m_doc, 2, "<61> <0644200D> <62> <0627>");
    Open("BT /A 10 Tf 100 700 Td (ab) Tj ET", "", "", "/A " + FontRef(font));
    const std::u16string text = Extract();
    EXPECT_NE(std::u16string::npos, text.find(u'\u0644'));
    EXPECT_NE(std::u16string::npos, text.find(u'\u0627'));
    EXPECT_NE(std::u16string::npos, text.find(u'\u200D'));
}

TEST_F(TextExtractorImplTest, GlyphsMappedToNothingGiveNoTextAndTheMapStaysInUse) {
    // A cluster's text given to its last glyph: the others map to nothing.
    const int font = AddMappedRectFont(m_doc, 3, "<61> <> <62> <> <63> <00580059>");
    Open("BT /A 10 Tf 100 700 Td (abc) Tj ET", "", "", "/A " + FontRef(font));
    EXPECT_EQ(u"XY\n", Extract());
}

TEST_F(TextExtractorImplTest, FormsThatRecurseOrNestWithoutEndAreBounded) {
    // A form that draws itself is read once; the page's text after it stays.
    const int self = m_doc.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 612 792]",
                                     "BT /R 10 Tf 100 600 Td (once) Tj ET /S Do");
    Open("/S Do BT /R 10 Tf 100 400 Td (after) Tj ET", "/XObject << /S " + FontRef(self) + " >>");
    EXPECT_EQ(u"ONCE\nAFTER\n", Extract());

    // A long chain of distinct forms, each drawing the next, with text at its far end:
    // the descent stops, the page goes on.
    plx::test::PdfBuilder b;
    b.Set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.Set(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    const int chain = 5000;
    b.Set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
             "/Resources << /Font << /H 5 0 R >> /XObject << /X 6 0 R >> >> >>");
    b.AddStream("", "/X Do BT /H 10 Tf 100 400 Td (after) Tj ET");
    b.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (int i = 0; i < chain; ++i) {
        const std::string next = i + 1 < chain ? "/X Do" : "BT /H 10 Tf 100 600 Td (deep) Tj ET";
        b.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /Font << "
                    "/H 5 0 R >> /XObject << /X " +
                        std::to_string(7 + i) + " 0 R >> >>",
                    next);
    }
    plx::test::PdfFile file(b.Build("/Root 1 0 R"));
    TextExtractor extractor;
    extractor.Begin(plx::PDF::Page(file->GetSDFDoc().GetObj(3)));
    UString text;
    extractor.GetAsText(text, false);
    EXPECT_EQ(u"after\n", std::u16string(text.CStr(), text.GetLength()));
}

// A form drawn inside a text object (as some producers write it) is read as anywhere else,
// and the text object goes on after it where it was.
TEST_F(TextExtractorImplTest, AFormDrawnInsideATextObjectIsReadAndTheTextObjectGoesOn) {
    struct Case {
        const char* name;
        std::string form;
        std::u16string expected;
    };
    const Case cases[] = {
        {"a form with its own text object", "BT /R 10 Tf 100 550 Td (form) Tj ET",
         u"LEFT\nFORM\nUNDER\n"},
        {"a form that draws itself inside its text object",
         "BT /R 10 Tf 100 550 Td (form) Tj /F Do ET", u"LEFT\nFORM\nUNDER\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc = plx::test::ContentDoc();
        const int form =
            m_doc.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 612 792]", c.form);
        Open("BT /R 10 Tf 100 600 Td (left) Tj /F Do 0 -100 Td (under) Tj ET",
             "/XObject << /F " + FontRef(form) + " >>");
        EXPECT_EQ(c.expected, Extract());
    }
}

namespace {

// A page of `content` whose resources hold Helvetica as /H, forms that each draw the next
// one twice (2^12 entries of the innermost, which shows "deep") as /F, and as /P a Type 3
// font whose glyph procedure draws that fan of forms.
void OpenFanOfForms(plx::test::ContentDoc& doc, const std::string& content) {
    const int helvetica = doc.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    const std::string font = "<< /Font << /H " + FontRef(helvetica) + " >> ";
    int next = doc.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources " +
                                 font + ">>",
                             "BT /H 10 Tf 100 500 Td (deep) Tj ET");
    for (int level = 1; level < 12; ++level)
        next = doc.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << "
                             "/XObject << /F " + FontRef(next) + " >> >>",
                             "/F Do /F Do");
    const int procedure = doc.AddStream("", "500 0 0 0 500 700 d1 0 0 500 700 re f /F Do");
    const int fan_font = doc.Add(
        "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 "
        "0 0] /CharProcs << /p " + FontRef(procedure) + " >> /Encoding << /Type /Encoding "
        "/Differences [112 /p] >> /FirstChar 112 /LastChar 112 /Widths [500] /Resources << "
        "/XObject << /F " + FontRef(next) + " >> >> >>");
    // Helvetica with every "a" mapped to four units, "abcd".
    const int four_units = doc.AddStream(
        "", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Four def "
            "1 begincodespacerange <00> <FF> endcodespacerange 1 beginbfchar "
            "<61> <0061006200630064> endbfchar endcmap CMapName currentdict /CMap "
            "defineresource pop end end");
    const int mapped = doc.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode " +
                               FontRef(four_units) + " >>");
    doc.Open(content, "<< /Font << /H " + FontRef(helvetica) + " /P " + FontRef(fan_font) +
                          " /M " + FontRef(mapped) + " >> /XObject << /F " + FontRef(next) +
                          " >> >>");
}

std::u16string FourUnits(int characters) {
    std::u16string text;
    for (int i = 0; i < characters; ++i) text += u"abcd";
    return text;
}

} // namespace

TEST_F(TextExtractorImplTest, APageBeyondItsBudgetIsCutShortKeepingItsTextSoFar) {
    std::string many_paths;
    for (int i = 0; i < 400; ++i) many_paths += "0 0 m n ";
    const std::string after = " BT /H 10 Tf 100 300 Td (after) Tj ET";
    std::string one_glyph_runs;
    std::u16string one_glyph_lines;
    for (int i = 0; i < 40; ++i) one_glyph_runs += "(r) Tj 0 -12 Td ";
    for (int i = 0; i < 9; ++i) one_glyph_lines += u"r\n";
    struct Case {
        const char* name;
        std::string content;
        plx::PDF::PageBudget::Limits limits;
        std::u16string expected;
        std::string reason;
    };
    // A glyph kept costs 56 bytes and a run 512; entering a form 8 units of work.
    constexpr uint64_t kMemory = 1 << 24;
    const std::string work = "more than 1600 units of work (elements read, forms entered)";
    const std::vector<Case> cases = {
        {"within every limit",
         "BT /H 10 Tf 100 700 Td (before) Tj ET /F Do" + after,
         {200000, kMemory},
         u"before\ndeep\nafter\n",
         ""},
        {"form entries",
         "BT /H 10 Tf 100 700 Td (before) Tj ET /F Do" + after,
         {1600, kMemory},
         u"before\ndeep\n",
         work},
        {"elements",
         "BT /H 10 Tf 100 700 Td (before) Tj ET " + many_paths + after,
         {100, kMemory},
         u"before\n",
         "more than 100 units of work (elements read, forms entered)"},
        // At size 1 every glyph lies on the page, so every one is kept until the limit.
        {"glyphs",
         "BT /H 1 Tf 100 700 Td (" + std::string(400, 'a') + ") Tj ET" + after,
         {200000, 100 * 56},
         std::u16string(100, u'a') + u"\n",
         "more than 5600 bytes of memory for its text"},
        // A character kept as four units counts four.
        {"glyphs of several units",
         "BT /M 1 Tf 100 700 Td (" + std::string(400, 'a') + ") Tj ET" + after,
         {200000, 100 * 56},
         FourUnits(25) + u"\n",
         "more than 5600 bytes of memory for its text"},
        {"glyph procedure",
         "BT /H 10 Tf 100 700 Td (before) Tj ET BT /P 10 Tf 300 700 Td (p) Tj ET" + after,
         {1600, kMemory},
         u"before\n",
         work},
        // One glyph a run, a line each: the runs take the memory, not their glyphs. "before"
        // and nine runs of "r" take 6 * 56 + 512 + 9 * (56 + 512) = 5960 bytes.
        {"runs",
         "BT /H 10 Tf 100 700 Td (before) Tj 0 -12 Td " + one_glyph_runs + "ET" + after,
         {200000, 6000},
         u"before\n" + one_glyph_lines,
         "more than 6000 bytes of memory for its text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plx::test::ContentDoc doc;
        OpenFanOfForms(doc, c.content);
        plx::PDF::TextExtractorImpl engine;
        engine.SetPageLimits(c.limits);
        plx::PDF::FlowChain flows = engine.ProcessPage(doc.Obj(3), nullptr, ~0u);
        plx::PDF::TextResultBuilder out;
        out.Reset(~0);
        out.Flatten(flows, engine.GetEmitContext());
        EXPECT_EQ(c.expected, std::u16string(out.GetText()));
        EXPECT_EQ(c.reason, engine.GetPageBudget().GetReason());
        // The cut is noted for the caller to report, after what the reader noted.
        const auto& notes = engine.GetNotes();
        const bool noted = !notes.empty() &&
                           notes.back().kind == plx::PDF::ContentNote::e_page_cut_short &&
                           notes.back().text == c.reason;
        EXPECT_EQ(!c.reason.empty(), noted);
    }
}

TEST_F(TextExtractorImplTest, HiddenTextIsSoughtWithinTheTestsOfAPage) {
    // Two lines, then three images elsewhere and one over both lines: each line is tested
    // against the four images drawn after it.
    const std::string content = "BT /H 10 Tf 100 700 Td (first) Tj 0 -100 Td (second) Tj ET "
                                "q 10 0 0 10 400 100 cm /I Do Q q 10 0 0 10 420 100 cm /I Do Q "
                                "q 10 0 0 10 440 100 cm /I Do Q q 200 0 0 200 90 550 cm /I Do Q";
    struct Case {
        const char* name;
        uint64_t tests;
        std::u16string expected;
        bool noted;
    } cases[] = {
        {"within the tests", 100, u"", false},
        {"the second line past them", 6, u"second\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc = plx::test::ContentDoc();
        const int image = AddImage('\0');
        Open(content, "/XObject << /I " + FontRef(image) + " >>");
        plx::PDF::TextExtractorImpl engine;
        plx::PDF::PageBudget::Limits limits;
        limits.cover_tests = c.tests;
        EXPECT_EQ(c.expected, ExtractWithoutHiddenText(engine, limits));
        const auto& notes = engine.GetNotes();
        EXPECT_EQ(c.noted, !notes.empty() && notes.back().text.starts_with("Hidden text: the "
                                                                           "page's text was "
                                                                           "tested"));
    }
}

TEST_F(TextExtractorImplTest, ImagesThatMayHideTextCountInThePagesMemory) {
    // "first" (a run of five glyphs, 792 bytes of the budget), then 1,000 images: drawn
    // again and again where the last one lies they are kept once; each at a place of its
    // own they take the page's memory.
    std::string same = "BT /H 10 Tf 100 700 Td (first) Tj ET ";
    std::string apart = same;
    for (int i = 0; i < 1000; ++i) {
        same += "q 200 0 0 50 90 690 cm /I Do Q ";
        apart +=
            "q 1 0 0 1 " + std::to_string(i % 500) + " " + std::to_string(i / 500) + " cm /I Do Q ";
    }
    struct Case {
        const char* name;
        const std::string& content;
        std::u16string expected;
        bool cut;
    } cases[] = {
        {"one place", same, u"", false},
        {"places apart", apart, u"first\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc = plx::test::ContentDoc();
        Open(c.content, "/XObject << /I " + FontRef(AddImage('\0')) + " >>");
        plx::PDF::TextExtractorImpl engine;
        plx::PDF::PageBudget::Limits limits;
        limits.memory = 2000;
        EXPECT_EQ(c.expected, ExtractWithoutHiddenText(engine, limits));
        EXPECT_EQ(c.cut, engine.GetPageBudget().IsSpent());
    }
}

TEST_F(TextExtractorImplTest, WideCharacterSpacingSeparatesWords) {
    // Letter spacing keeps a word; character spacing as wide as a word space, or wider
    // (table cells placed with one string), gives each glyph a word of its own.
    // A negative size under a half-turned matrix draws upright text; its gaps compare with
    // the text's height, never with a negative one.
    ExpectTexts({{"BT /R 10 Tf 0 Tc 100 700 Td (abc) Tj ET", u"ABC\n"},
                 {"BT /R 10 Tf 1 Tc 100 700 Td (abc) Tj ET", u"ABC\n"},
                 {"BT /R 10 Tf 4 Tc 100 700 Td (abc) Tj ET", u"A B C\n"},
                 {"BT /R 10 Tf 12 Tc 100 700 Td (abc) Tj ET", u"A B C\n"},
                 {"BT /R -10 Tf 0 Tc -1 0 0 -1 100 700 Tm (abc) Tj ET", u"ABC\n"}});
}

TEST_F(TextExtractorImplTest, CharacterSpacingThatSetsAWordSpaceBreaksTheWord) {
    // A producer that writes "a clarinet" as the string "ac" with a space's worth of
    // character spacing, then moves on to "larinet" without it.
    Open("BT /R 10 Tf 100 700 Td 2.5 Tc (ab) Tj 12.5 0 Td 0 Tc (cd) Tj ET");
    EXPECT_EQ(u"A BCD\n", Extract());
}

TEST_F(TextExtractorImplTest, NegativeSizesAndScalesReadAlongTheTextsOwnDirection) {
    // A negative font size turns the glyphs half a turn, a negative horizontal scale mirrors
    // them: the text reads along the direction in which it advances, lines and words in the
    // order a reader of the turned text meets them.
    ExpectTexts({
        // Upside down: the second block, lower on the page, stands above the first for its
        // reader.
        {"BT /R -10 Tf 1 0 0 1 300 700 Tm (ab cd) Tj 1 0 0 1 300 640 Tm (ef) Tj ET",
         u"EF\nAB CD\n"},
        // Upside down and mirrored under a flipped matrix: upright again.
        {"BT -100 Tz /R -10 Tf 1 0 0 -1 100 700 Tm (ab cd) Tj 1 0 0 -1 100 686 Tm (ef) Tj ET",
         u"AB CD\nEF\n"},
        // Mirrored only: the text advances to the left.
        {"BT -100 Tz /R 10 Tf 300 700 Td (ab cd) Tj ET", u"AB CD\n"},
    });
}

TEST_F(TextExtractorImplTest, InkReachingPastThePenHidesNoWordSpace) {
    // The italic f reaches well past its advance: the space after it is measured from where
    // the pen stops, whether a kern of the array or character spacing makes it.
    ExpectTexts({{"BT /I 12 Tf 100 700 Td [(of)-250(t)10(hr)30(ee)] TJ ET", u"of three\n"},
                 {"BT /I 12 Tf 100 700 Td [(of)-20(t)] TJ ET", u"oft\n"},
                 {"BT /I 12 Tf 100 700 Td 2.5 Tc (fa) Tj ET", u"f a\n"},
                 {"BT /I 12 Tf 100 700 Td 0.2 Tc (fa) Tj ET", u"fa\n"}});
}

TEST_F(TextExtractorImplTest, WordsPlacedOnTheirOwnKeepNarrowSpaces) {
    // A gap of a tenth of the height or more is a (narrow) word space when it stands out from
    // the spacing the text keeps between its letters: words placed each with its own matrix
    // keep theirs, while a heading tracked by character spacing (every pair of letters an
    // eighth of the height apart) stays one word. 5-wide glyphs at 10 points.
    ExpectTexts({
        // Words on their own: a gap of an eighth of the height parts them, a kern of a
        // twentieth does not.
        {"BT /R 10 Tf 1 0 0 1 100 700 Tm (ab) Tj 1 0 0 1 111.25 700 Tm (cd) Tj ET", u"AB CD\n"},
        {"BT /R 10 Tf 1 0 0 1 100 700 Tm (ab) Tj 1 0 0 1 110.5 700 Tm (cd) Tj ET", u"ABCD\n"},
        // Tracked headings, with the rectangle font and with real outlines (whose side
        // bearings widen the gaps between the letters' boxes).
        {"BT /R 10 Tf 1.25 Tc 100 700 Td (hello) Tj ET", u"HELLO\n"},
        {"BT /H 12 Tf 1.5 Tc 100 700 Td (HELLO) Tj ET", u"HELLO\n"},
        {"BT /T 20 Tf 2.2 Tc 100 700 Td (November 1, 2000) Tj ET", u"November 1, 2000\n"},
        // Its blanks still part the tracked words.
        {"BT /H 12 Tf 1.5 Tc 100 700 Td (HELLO WORLD) Tj ET", u"HELLO WORLD\n"},
        // Small capitals: each capital at 7.5 points, the letters after it at 5.62 points
        // tracked by 0.75, every group placed on its own as far after the pen as the
        // tracking (the "E" without character spacing of its own, a little further).
        {"BT /T 7.5 Tf 1 0 0 1 100 700 Tm (T) Tj /T 5.62 Tf 0.75 Tc 1 0 0 1 105.33 700 Tm "
         "(HE) Tj /T 7.5 Tf 0 Tc 1 0 0 1 117 700 Tm (P) Tj /T 5.62 Tf 1 0 0 1 121.97 700 Tm "
         "(E) Tj 0.75 Tc 1 0 0 1 126.02 700 Tm (NGUIN) Tj ET",
         u"THE PENGUIN\n"},
        // The last letter of a tracked word placed on its own without tracking, as far after
        // the pen as the tracking: one word; a narrow word space further (0.3) parts them.
        {"BT /R 10 Tf 1.25 Tc 1 0 0 1 100 700 Tm (pres) Tj 0 Tc 1 0 0 1 125 700 Tm (s) Tj ET",
         u"PRESS\n"},
        {"BT /R 10 Tf 1.25 Tc 1 0 0 1 100 700 Tm (pres) Tj 0 Tc 1 0 0 1 125.3 700 Tm (s) Tj ET",
         u"PRES S\n"},
        // Lone letters show no tracking of their own: each set apart by a kern beyond the
        // character spacing stays a letter on its own.
        {"BT /R 10 Tf 1.25 Tc 100 700 Td [(w) -10 (h) -10 (i)] TJ ET", u"W H I\n"},
    });
}

TEST_F(TextExtractorImplTest, BlankDrawnOverTheGlyphBeforeItPartsNoWord) {
    // 5-wide glyphs and a 2.5-wide blank at 10 points. A producer that sets a ligature draws
    // the blank its layout kept under the glyph and goes on where the glyph ends: one word.
    // The blank still parts words where the next glyph stands apart or overlaps the glyph
    // (widths that disagree with the placing), and under tight character spacing.
    ExpectTexts({
        // In a string of its own after a move, the next glyph where "b" ends.
        {"BT /R 10 Tf 100 700 Td (ab) Tj 7 0 Td [( ) -50 (cd)] TJ ET", u"ABCD\n"},
        // Pulled back by a kern inside one array.
        {"BT /R 10 Tf 100 700 Td [(ab) 300 ( ) -50 (cd)] TJ ET", u"ABCD\n"},
        // The next glyph a word space away, or over "b".
        {"BT /R 10 Tf 100 700 Td (ab) Tj 7 0 Td [( ) -300 (cd)] TJ ET", u"AB CD\n"},
        {"BT /R 10 Tf 100 700 Td (a) Tj 3 0 Td ( ) Tj 1 0 Td (b) Tj ET", u"A B\n"},
        // Character spacing of a fifth of the height pulls every glyph and blank back.
        {"BT /R 10 Tf -2 Tc 100 700 Td (ab cd) Tj ET", u"AB CD\n"},
    });
}

namespace {

// A Type 3 font of rectangle glyphs 500 wide in a 1000-unit em for the letters of several
// scripts: codes a-e are the Hebrew letters alef to he, f-j the Arabic alef, beh, teh, theh
// and jeem, A-Z and 0-9 themselves; code 32 is a blank 250 wide.
int AddScriptFont(plx::test::ContentDoc& doc) {
    const int rect = doc.AddStream("", "500 0 0 0 500 700 d1 0 0 500 700 re f");
    const int blank = doc.AddStream("", "250 0 d0");
    const int unicode = doc.AddStream(
        "", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
            "1 begincodespacerange <00> <FF> endcodespacerange\n"
            "4 beginbfrange <20> <20> <0020> <30> <39> <0030> <41> <5A> <0041>\n"
            "<61> <65> <05D0> endbfrange\n"
            "5 beginbfchar <66> <0627> <67> <0628> <68> <062A> <69> <062B> <6A> <062C> "
            "endbfchar\nendcmap end end");
    std::string widths = "250", differences = "32 /s 48";
    for (int c = 33; c <= 106; ++c) {
        const bool letter = (c >= 48 && c <= 57) || (c >= 65 && c <= 90) || c >= 97;
        widths += letter ? " 500" : " 0";
    }
    for (int c = 48; c <= 106; ++c) differences += " /r";
    return doc.Add("<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] "
                   "/FontMatrix [0.001 0 0 0.001 0 0] /CharProcs << /r " +
                   FontRef(rect) + " /s " + FontRef(blank) +
                   " >> /Encoding << /Type /Encoding /Differences [" + differences +
                   "] >> /FirstChar 32 /LastChar 106 /Widths [" + widths + "] /ToUnicode " +
                   FontRef(unicode) + " >>");
}

// The words of <Word> elements with the left edge of their boxes.
std::vector<std::pair<std::u16string, double>> XMLWords(const UString& xml) {
    std::vector<std::pair<std::u16string, double>> words;
    const std::u16string s(xml.CStr(), xml.GetLength());
    const std::u16string open = u"<Word box=\"", close = u"</Word>";
    for (size_t at = s.find(open); at != std::u16string::npos; at = s.find(open, at + 1)) {
        const size_t x_end = s.find(u',', at);
        const size_t text = s.find(u'>', at) + 1;
        const std::u16string x(s.begin() + at + open.size(), s.begin() + x_end);
        words.emplace_back(s.substr(text, s.find(close, text) - text),
                           std::stod(std::string(x.begin(), x.end())));
    }
    return words;
}

} // namespace

TEST_F(TextExtractorImplTest, RightToLeftLinesReadInReadingOrderInEveryForm) {
    // Each line is shown from x 100 at 10 points: a letter is 5 wide, a blank 2.5. The page
    // has the glyphs left to right; the forms read them in reading order, each word with the
    // box of its own glyphs, while the text runs keep the content's order.
    struct Case {
        const char* name;
        std::string shown;
        std::u16string shown_text;
        std::u16string text;
        std::vector<std::pair<std::u16string, double>> words; // with their left edges
    } cases[] = {
        {"hebrew",
         "cba ed",
         u"\u05D2\u05D1\u05D0 \u05D4\u05D3",
         u"\u05D3\u05D4 \u05D0\u05D1\u05D2",
         {{u"\u05D3\u05D4", 117.5}, {u"\u05D0\u05D1\u05D2", 100}}},
        {"arabic",
         "hgf ji",
         u"\u062A\u0628\u0627 \u062C\u062B",
         u"\u062B\u062C \u0627\u0628\u062A",
         {{u"\u062B\u062C", 117.5}, {u"\u0627\u0628\u062A", 100}}},
        {"digits and a latin word in an arabic line",
         "jih 2024 XY hgf",
         u"\u062C\u062B\u062A 2024 XY \u062A\u0628\u0627",
         u"\u0627\u0628\u062A XY 2024 \u062A\u062B\u062C",
         {{u"\u0627\u0628\u062A", 152.5},
          {u"XY", 140},
          {u"2024", 117.5},
          {u"\u062A\u062B\u062C", 100}}},
        {"left to right", "HELLO 42", u"HELLO 42", u"HELLO 42", {{u"HELLO", 100}, {u"42", 127.5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc = plx::test::ContentDoc();
        const int font = AddScriptFont(m_doc);
        m_doc.Open("BT /S 10 Tf 100 700 Td (" + c.shown + ") Tj ET",
                   "<< /Font << /S " + FontRef(font) + " >> >>");
        EXPECT_EQ(c.text + u"\n", Extract());

        std::vector<std::pair<std::u16string, double>> words;
        for (auto line = m_extractor.GetFirstLine(); line.IsValid(); line = line.GetNextLine())
            for (auto w = line.GetFirstWord(); w.IsValid(); w = w.GetNextWord())
                words.emplace_back(std::u16string(w.GetString(), w.GetStringLen()), w.GetBBox().x1);
        EXPECT_EQ(c.words, words);
        EXPECT_EQ(static_cast<int32_t>(c.words.size()), m_extractor.GetWordCount());

        UString xml;
        m_extractor.GetAsXML(xml, 0);
        const std::u16string lines(xml.CStr(), xml.GetLength());
        EXPECT_NE(std::u16string::npos, lines.find(u"<Line>\n" + c.text + u"</Line>"));
        m_extractor.GetAsXML(xml,
                             TextExtractor::e_words_as_elements | TextExtractor::e_output_bbox);
        EXPECT_EQ(c.words, XMLWords(xml));

        plx::PDF::ElementReader reader;
        reader.Begin(m_doc.Page());
        UString runs;
        while (plx::PDF::Element* e = reader.Next())
            if (e->GetType() == plx::PDF::Element::e_text) runs += e->GetTextString();
        EXPECT_EQ(c.shown_text, std::u16string(runs.CStr(), runs.GetLength()));
    }
}

TEST_F(TextExtractorImplTest, LineDirectionRunsFromTheFirstGlyphToTheLast) {
    // Rectangle glyphs 5 wide shown from (300, 400) along the text matrix; a line of one
    // glyph has no direction of its own.
    const double s = std::sqrt(0.5), c30 = std::sqrt(3.0) / 2;
    struct Case {
        const char* name;
        std::string matrix;
        std::string shown;
        double direction;
    } cases[] = {
        {"horizontal", "1 0 0 1", "ab cd", 0},
        {"vertical, upwards", "0 1 -1 0", "ab cd", 90},
        {"upside down", "-1 0 0 -1", "ab cd", 180},
        {"vertical, downwards", "0 -1 1 0", "ab cd", 270},
        {"rotated by 45",
         std::to_string(s) + " " + std::to_string(s) + " " + std::to_string(-s) + " " +
             std::to_string(s),
         "ab cd", 45},
        {"rotated by -30", std::to_string(c30) + " -0.5 0.5 " + std::to_string(c30), "abc", 330},
        {"one glyph", "0 1 -1 0", "a", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc = plx::test::ContentDoc();
        Open("BT /R 10 Tf " + c.matrix + " 300 400 Tm (" + c.shown + ") Tj ET");
        Extract();
        const TextExtractor::Line line = m_extractor.GetFirstLine();
        ASSERT_TRUE(line.IsValid());
        EXPECT_FALSE(line.GetNextLine().IsValid());
        EXPECT_NEAR(c.direction, line.GetDirection(), 1e-4);
    }
}

namespace {

std::u16string FlowText(plx::PDF::TextExtractorImpl& engine, plx::PDF::FlowChain flows) {
    plx::PDF::TextResultBuilder result;
    result.Reset(-1);
    result.Flatten(flows, engine.GetEmitContext());
    return std::u16string(result.GetText());
}

} // namespace

TEST_F(TextExtractorImplTest, ACancelFlagSetBeforeTheWalkLetsNoElementBeRead) {
    // Text objects, and text inside a form: a flag set before the walk lets no element be
    // read, a clear one changes nothing.
    struct Case {
        const char* name;
        std::string content;
        std::u16string whole;
    } cases[] = {
        {"text objects", "BT /R 10 Tf 100 700 Td (ab) Tj ( cd) Tj ET BT 100 650 Td (xy) Tj ET",
         u"AB CD\nXY\n"},
        {"in a form", "/F Do BT /R 10 Tf 100 400 Td (after) Tj ET", u"EFGH\nAFTER\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc = plx::test::ContentDoc();
        const int form = m_doc.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 612 792]",
                                         "BT /R 10 Tf 100 600 Td (ef) Tj (gh) Tj ET");
        Open(c.content, "/XObject << /F " + FontRef(form) + " >>");
        plx::SDF::Obj* page = m_doc.Page().GetSDFObj();

        std::atomic<uint8_t> cancel = 0;
        plx::PDF::TextExtractorImpl engine;
        EXPECT_EQ(c.whole, FlowText(engine, engine.ProcessPage(page, nullptr, ~0u, &cancel)));
        cancel = 1;
        EXPECT_TRUE(engine.ProcessPage(page, nullptr, ~0u, &cancel).empty());
        // The engine reads the next page as usual once the flag is clear again.
        cancel = 0;
        EXPECT_EQ(c.whole, FlowText(engine, engine.ProcessPage(page, nullptr, ~0u, &cancel)));
    }
}

namespace {

// A file in memory that calls `trip` when one of its readers seeks to `at`: where the data
// of a stream starts, so that it trips while the walk opens that stream.
class TrippingFile : public plx::Filters::MemoryFilter {
public:
    TrippingFile(const std::string& bytes, uint64_t at, std::function<void()> trip)
        : MemoryFilter(bytes.size(), true), m_at(at), m_trip(std::move(trip)) {
        std::memcpy(GetBuffer(), bytes.data(), bytes.size());
    }
    // Raises `flag` when it trips.
    TrippingFile(const std::string& bytes, uint64_t at, std::atomic<uint8_t>& flag)
        : TrippingFile(bytes, at, [&flag] { flag = 1; }) {}
    void Seek(int64_t offset, SeekOrigin origin) override {
        MemoryFilter::Seek(offset, origin);
        if (static_cast<uint64_t>(Tell()) == m_at) m_trip();
    }
    std::unique_ptr<plx::Filters::Filter> CreateInputIterator() override {
        return std::make_unique<TrippingFile>(*this);
    }

private:
    uint64_t m_at;
    std::function<void()> m_trip;
};

} // namespace

TEST_F(TextExtractorImplTest, ACancelFlagRaisedDuringTheWalkEndsItThere) {
    // The flag goes up when the first glyph of /R is measured, its procedure being read: the
    // walk ends after that text element, inside its text object and inside a form.
    const std::string glyph_procedure = "500 0 0 0 500 700 d1 0 0 500 700 re f";
    struct Case {
        const char* name;
        std::string content;
        std::u16string whole;
        std::u16string cut;
    } cases[] = {
        {"in a text object",
         "BT /H 10 Tf 100 700 Td (ab) Tj /R 10 Tf ( cd) Tj /H 10 Tf ( ef) Tj ET "
         "BT 100 650 Td (xy) Tj ET",
         u"ab CD ef\nxy\n", u"ab CD\n"},
        {"in a form", "/F Do BT /H 10 Tf 100 400 Td (after) Tj ET", u"ef GH ij\nafter\n",
         u"ef GH\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc = plx::test::ContentDoc();
        const int form = m_doc.AddStream(
            "/Type /XObject /Subtype /Form /BBox [0 0 612 792]",
            "BT /H 10 Tf 100 600 Td (ef) Tj /R 10 Tf ( gh) Tj /H 10 Tf ( ij) Tj ET");
        const std::string bytes = Build(c.content, "/XObject << /F " + FontRef(form) + " >>");
        const size_t at = bytes.find(glyph_procedure);
        ASSERT_NE(std::string::npos, at);

        std::atomic<uint8_t> cancel = 0;
        std::atomic<uint8_t> tripped = 0;
        plx::SDF::SDFDoc quiet(std::make_unique<TrippingFile>(bytes, at, tripped));
        plx::PDF::TextExtractorImpl engine;
        EXPECT_EQ(c.whole, FlowText(engine, engine.ProcessPage(quiet.GetObj(3), nullptr, ~0u,
                                                               &cancel)));
        EXPECT_EQ(1, tripped.load());

        plx::SDF::SDFDoc tripping(std::make_unique<TrippingFile>(bytes, at, cancel));
        EXPECT_EQ(c.cut, FlowText(engine, engine.ProcessPage(tripping.GetObj(3), nullptr, ~0u,
                                                             &cancel)));
        EXPECT_EQ(1, cancel.load());
    }
}

TEST_F(TextExtractorImplTest, MemoryRunningOutEndsThePageAndKeepsWhatWasRead) {
    // Memory runs out as the walk opens the form's content: the text before the form stays,
    // the page is noted as cut short for want of memory, and the next page reads whole.
    m_doc = plx::test::ContentDoc();
    const std::string form_content = "BT /H 10 Tf 100 600 Td (inside) Tj ET";
    const int form =
        m_doc.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 612 792]", form_content);
    const std::string bytes = Build("BT /H 10 Tf 100 700 Td (before) Tj ET /F Do "
                                    "BT /H 10 Tf 100 400 Td (after) Tj ET",
                                    "/XObject << /F " + FontRef(form) + " >>");
    const size_t at = bytes.find(form_content);
    ASSERT_NE(std::string::npos, at);

    plx::SDF::SDFDoc failing(
        std::make_unique<TrippingFile>(bytes, at, [] { throw std::bad_alloc(); }));
    plx::PDF::TextExtractorImpl engine;
    EXPECT_EQ(u"before\n", FlowText(engine, engine.ProcessPage(failing.GetObj(3), nullptr, ~0u)));
    ASSERT_EQ(1u, engine.GetNotes().size());
    EXPECT_EQ(plx::PDF::ContentNote::OutOfMemory().text, engine.GetNotes()[0].text);
    EXPECT_EQ(plx::PDF::ContentNote::e_page_cut_short, engine.GetNotes()[0].kind);

    plx::SDF::SDFDoc whole(std::make_unique<TrippingFile>(bytes, at, [] {}));
    EXPECT_EQ(u"before\ninside\nafter\n",
              FlowText(engine, engine.ProcessPage(whole.GetObj(3), nullptr, ~0u)));
    EXPECT_TRUE(engine.GetNotes().empty());
}
