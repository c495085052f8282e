// Letter-spaced (tracked) text: a generated set of lines of known words, tracked by character
// spacing, by adjustments in text arrays and word by word, in the standard fonts at several
// sizes, read in every form with exactly their words.
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "PDF/ContentDoc.h"
#include "PDF/Font.h"
#include "PDF/Quillo.h"
#include "PDF/Text/LineWords.h"

namespace {

const std::array<const char*, 4> kFonts = {"Helvetica", "Times-Roman", "Courier", "Helvetica-Bold"};

// Narrow letters (I, l, i, t, f) beside each other, and real one-letter words.
const std::vector<std::string> kPhrases = {
    "QUARTERLY REPORT ON HARBOUR TRAFFIC",
    "FINANCIAL HIGHLIGHTS",
    "Little lilies fill",
    "I think a little list will fit",
    "import lift if flit",
    "A tilt in a fifth",
    "FIFTH ILLICIT LIST",
    "I am a title",
    "if it is a fit I will",
    "Still I fill it",
    "a I a I tilt",
};

enum class Tracking { e_char_spacing, e_text_array, e_word_by_word };

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

class TrackedTextTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        plx::Quillo::Initialize();
        // The widths of the fonts' printable characters, to place words one by one.
        plx::test::ContentDoc doc;
        std::vector<int> fonts;
        for (const char* name : kFonts) fonts.push_back(doc.Add(FontDict(name)));
        doc.Open("");
        for (size_t f = 0; f < kFonts.size(); ++f) {
            plx::PDF::Font font(doc.Obj(fonts[f]));
            for (int c = 32; c < 127; ++c) s_widths[f][c] = font.GetWidth(c);
        }
    }
    static void TearDownTestSuite() { plx::Quillo::Terminate(); }

    static std::string FontDict(const char* name) {
        return std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") + name +
               " /Encoding /WinAnsiEncoding >>";
    }

    // The content that shows `text` in font `f` at `size` points from (x, y), its letters
    // `track` em apart by `how`.
    static std::string Line(size_t f, double size, double track, Tracking how,
                            const std::string& text, double y) {
        std::ostringstream out;
        out << "BT /F" << f << " " << size << " Tf ";
        const double spacing = track * size;
        switch (how) {
        case Tracking::e_char_spacing:
            out << spacing << " Tc 40 " << y << " Td (" << text << ") Tj";
            break;
        case Tracking::e_text_array:
            out << "0 Tc 40 " << y << " Td [";
            for (char c : text) out << "(" << c << ") " << -track * 1000 << " ";
            out << "] TJ";
            break;
        case Tracking::e_word_by_word: {
            // Each word placed with its own matrix a tracked blank after the one before.
            out << spacing << " Tc ";
            double x = 40;
            for (const std::string& word : Words(text)) {
                out << "1 0 0 1 " << x << " " << y << " Tm (" << word << ") Tj ";
                for (char c : word) x += s_widths[f][c] * size / 1000 + spacing;
                x += s_widths[f][' '] * size / 1000 + spacing;
            }
            break;
        }
        }
        out << " ET\n";
        return out.str();
    }

    // The lines of a page of `content` with the fonts as /F0 to /F3.
    static plx::test::LineWords ReadPage(const std::string& content) {
        plx::test::ContentDoc doc;
        std::string fonts;
        for (size_t k = 0; k < kFonts.size(); ++k)
            fonts += " /F" + std::to_string(k) + " " +
                     std::to_string(doc.Add(FontDict(kFonts[k]))) + " 0 R";
        doc.Open(content, "<< /Font <<" + fonts + " >> >>");
        return plx::test::ReadLineWords(doc.Page());
    }

    static std::array<std::array<double, 128>, 4> s_widths;
};

std::array<std::array<double, 128>, 4> TrackedTextTest::s_widths;

} // namespace

TEST_F(TrackedTextTest, EveryLineReadsAsItsWordsInEveryForm) {
    size_t phrase = 0;
    const double sizes[] = {9, 12, 18, 28};
    const double tracks[] = {0.05, 0.1, 0.2, 0.3};
    const Tracking hows[] = {Tracking::e_char_spacing, Tracking::e_text_array,
                             Tracking::e_word_by_word};
    int failed = 0, total = 0;
    for (size_t f = 0; f < kFonts.size(); ++f) {
        for (double size : sizes) {
            // A page of a font at a size: every tracking, every way.
            std::string content;
            std::vector<std::string> expected;
            double y = 760;
            for (double track : tracks) {
                for (Tracking how : hows) {
                    // The next phrase that fits the page's width.
                    const std::string* text = &kPhrases[phrase++ % kPhrases.size()];
                    while (text->size() * (0.75 + track) * size > 540)
                        text = &kPhrases[phrase++ % kPhrases.size()];
                    content += Line(f, size, track, how, *text, y);
                    expected.push_back(*text);
                    y -= 2 * size;
                }
            }
            const plx::test::LineWords got = ReadPage(content);
            for (size_t i = 0; i < expected.size(); ++i) {
                ++total;
                SCOPED_TRACE(std::string(kFonts[f]) + " " + std::to_string(size));
                if (!plx::test::ExpectLine(got, i, expected[i])) ++failed;
            }
        }
    }
    EXPECT_EQ(0, failed) << "of " << total;
}

// Lines whose own spacing says where their words part, as producers set them.
TEST_F(TrackedTextTest, LinesPartWhereTheirOwnSpacingSays) {
    struct Case {
        const char* name;
        const char* content;
        const char* expected;
    };
    const Case cases[] = {
        // Word spaces made by the character spacing inside strings of two letters, every
        // other letter pulled back by as much: the letters keep no spacing of their own.
        {"word spaces by character spacing",
         "BT /F1 10 Tf 40 700 Td 3.327 Tc [(f) 332.7 (o) 332.8 (rl) 332.7 (o) 332.8 (c) 332.8 "
         "(a) 332.8 (t) 332.7 (i) 332.7 (o) 332.8 (no) 332.8 (fd) 332.8 (a) 332.8 (t) 332.7 "
         "(ao) 332.8 (n)] TJ ET",
         "for location of data on"},
        // Recognised text stretched to the scanned words by character spacing, a word's last
        // letter drawn on its own without it, where the pen stopped.
        {"words stretched to a scan",
         "BT 3 Tr /F1 12 Tf 1 0 0 1 93.6 648.96 Tm 0 Tw (9) Tj 2.9 Tc 0.58 Tw ( Nort) Tj "
         "0 Tc (h) Tj 2.47 Tc -1.41 Tw ( Buon) Tj 0 Tc (a) Tj 2.67 Tc 1.75 Tw 65.81 Tz "
         "( Vist) Tj 0 Tc (a) Tj 2.74 Tc 0.72 Tw 72 Tz ( Driv) Tj 0 Tc (e ) Tj ET",
         "9 North Buona Vista Drive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plx::test::ExpectLine(ReadPage(c.content), 0, c.expected);
    }
}
