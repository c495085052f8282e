// Letter-spaced (tracked) text: a generated set of lines of known words, tracked by character
// spacing, by adjustments in text arrays and word by word, in the standard fonts at several
// sizes, read in every form with exactly their words.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Common/UString.h"
#include "PDF/ContentDoc.h"
#include "PDF/Font.h"
#include "PDF/Quillo.h"
#include "PDF/TextExtractor.h"

using plx::UString;
using plx::PDF::TextExtractor;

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

std::string Utf8(const char16_t* s, int32_t n) {
    return UString(s, n).ToUtf8();
}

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
            plx::test::ContentDoc doc;
            std::string fonts;
            for (size_t k = 0; k < kFonts.size(); ++k)
                fonts += " /F" + std::to_string(k) + " " +
                         std::to_string(doc.Add(FontDict(kFonts[k]))) + " 0 R";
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
            doc.Open(content, "<< /Font <<" + fonts + " >> >>");
            TextExtractor extractor;
            extractor.Begin(doc.Page(), nullptr, 0);

            UString text;
            extractor.GetAsText(text, false);
            std::vector<std::string> plain;
            std::istringstream lines(text.ToUtf8());
            for (std::string line; std::getline(lines, line);) plain.push_back(line);

            std::vector<std::string> listed;
            for (auto line = extractor.GetFirstLine(); line.IsValid(); line = line.GetNextLine()) {
                std::string words;
                for (auto w = line.GetFirstWord(); w.IsValid(); w = w.GetNextWord())
                    words += (words.empty() ? "" : " ") + Utf8(w.GetString(), w.GetStringLen());
                listed.push_back(words);
            }

            UString xml;
            extractor.GetAsXML(xml, TextExtractor::e_words_as_elements);
            const std::string x = xml.ToUtf8();
            std::vector<std::string> xml_lines;
            for (size_t at = x.find("<Line"); at != std::string::npos;
                 at = x.find("<Line", at + 1)) {
                const size_t end = x.find("</Line>", at);
                std::string words;
                for (size_t w = x.find("<Word", at); w < end; w = x.find("<Word", w + 1)) {
                    const size_t open = x.find('>', w) + 1;
                    words +=
                        (words.empty() ? "" : " ") + x.substr(open, x.find("</Word>", open) - open);
                }
                xml_lines.push_back(words);
            }

            for (size_t i = 0; i < expected.size(); ++i) {
                ++total;
                SCOPED_TRACE(std::string(kFonts[f]) + " " + std::to_string(size) + " line " +
                             std::to_string(i));
                const bool ok = i < plain.size() && plain[i] == expected[i] && i < listed.size() &&
                                listed[i] == expected[i] && i < xml_lines.size() &&
                                xml_lines[i] == expected[i];
                if (!ok) {
                    ++failed;
                    ADD_FAILURE() << "expected '" << expected[i] << "'\n plain '"
                                  << (i < plain.size() ? plain[i] : "") << "'\n words '"
                                  << (i < listed.size() ? listed[i] : "") << "'\n xml '"
                                  << (i < xml_lines.size() ? xml_lines[i] : "") << "'";
                }
            }
        }
    }
    EXPECT_EQ(0, failed) << "of " << total;
}
