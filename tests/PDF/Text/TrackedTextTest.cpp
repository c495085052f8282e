// Letter-spaced (tracked) text: a generated set of lines of known words and figures, tracked
// by character spacing, by adjustments in text arrays, word by word and letter by letter, in
// the standard fonts at several sizes, read in every form with exactly their words; and ideographs
// and kana, which set no spaces between words, tracked the same ways in a font of square glyphs and
// in the system's CJK font.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "Common/UString.h"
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
    // Figures tracked with the letters of their heading.
    "ANNUAL REPORT 2024",
    "PAGE 17 OF 240",
    "1 in 11",
    "QUARTER 4 RESULTS 2023",
};

enum class Tracking { e_char_spacing, e_text_array, e_word_by_word, e_letter_by_letter };

// Han, kana and both mixed, which set no spaces between words, with a blank between two of
// them and with the quotation marks and ellipsis that they share with Latin text; Hangul, which
// spaces its words as Latin letters do, only in the font of square glyphs, and only with its blanks
// drawn: placed one by one without them, letters of either script read as tracked only beside runs
// that track their own letters.
struct IdeographPhrase {
    std::u16string text;
    bool hangul = false;
};
const std::vector<IdeographPhrase> kIdeographPhrases = {
    {u"限于篇幅本文仅讨论"},  {u"ひらがなとカタカナ"},     {u"東京スカイツリーの高さ"},
    {u"本文 仅讨论其中一种"}, {u"本文“仅讨论”其中一种……"}, {u"한국어 문장입니다", true}};
// The characters of the font of square glyphs, codes 0x21 on; its code 0x20 is a blank.
const std::u16string kSquareRepertoire =
    u"限于篇幅本文仅讨论ひらがなとカタカナ東京スカイツリーの高さ其中一种“”…한국어문장입니다";
// The advance of a blank in both ideograph fonts, in thousandths of an em (their other
// characters advance a whole em).
constexpr int kIdeographBlank = 250;

// The font of square glyphs, /F4, or the system's CJK font, /F5, not embedded.
enum class IdeographFont { e_square, e_system };
const char* const kSystemCJKFont = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";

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
        case Tracking::e_letter_by_letter: {
            // Each letter placed with its own matrix, a blank left out where it stands.
            out << "0 Tc ";
            double x = 40;
            for (char c : text) {
                if (c != ' ') out << "1 0 0 1 " << x << " " << y << " Tm (" << c << ") Tj ";
                x += s_widths[f][c] * size / 1000 + spacing;
            }
            break;
        }
        }
        out << " ET\n";
        return out.str();
    }

    // The string operand that shows `text` in the ideograph font `font`.
    static std::string Shown(IdeographFont font, const std::u16string& text) {
        std::string hex = "<";
        for (char16_t c : text) {
            char code[8];
            if (font == IdeographFont::e_system) {
                std::snprintf(code, sizeof code, "%04X", static_cast<unsigned>(c));
            } else {
                const size_t at = c == u' ' ? 0 : kSquareRepertoire.find(c) + 1;
                std::snprintf(code, sizeof code, "%02X", static_cast<unsigned>(0x20 + at));
            }
            hex += code;
        }
        return hex + ">";
    }

    // The content that shows `text` in the ideograph font `font` at `size` points from
    // (40, y), its characters `track` em apart by `how`.
    static std::string IdeographLine(IdeographFont font, double size, double track, Tracking how,
                                     const std::u16string& text, double y) {
        std::ostringstream out;
        out << "BT /F" << (font == IdeographFont::e_square ? 4 : 5) << " " << size << " Tf ";
        switch (how) {
        case Tracking::e_char_spacing:
            out << track * size << " Tc 40 " << y << " Td " << Shown(font, text) << " Tj";
            break;
        case Tracking::e_text_array:
            out << "0 Tc 40 " << y << " Td [";
            for (char16_t c : text) out << Shown(font, {c}) << " " << -track * 1000 << " ";
            out << "] TJ";
            break;
        case Tracking::e_word_by_word:
        case Tracking::e_letter_by_letter: {
            // Every character placed on its own; a blank is left out, its place a gap.
            out << "0 Tc ";
            double x = 40;
            for (char16_t c : text) {
                if (c != u' ')
                    out << "1 0 0 1 " << x << " " << y << " Tm " << Shown(font, {c}) << " Tj ";
                x += ((c == u' ' ? kIdeographBlank : 1000) / 1000.0 + track) * size;
            }
            break;
        }
        }
        out << " ET\n";
        return out.str();
    }

    // The lines of a page of `content` with the fonts as /F0 to /F3, the font of square
    // glyphs as /F4 and the system's CJK font as /F5.
    static plx::test::LineWords ReadPage(const std::string& content) {
        plx::test::ContentDoc doc;
        std::string fonts;
        for (size_t k = 0; k < kFonts.size(); ++k)
            fonts += " /F" + std::to_string(k) + " " +
                     std::to_string(doc.Add(FontDict(kFonts[k]))) + " 0 R";
        fonts += " /F4 " + std::to_string(AddSquareFont(doc)) + " 0 R";
        const int cid_font = doc.Add(
            "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /DroidSansFallback /CIDSystemInfo "
            "<< /Registry (Adobe) /Ordering (GB1) /Supplement 2 >> /DW 1000 /W [1 [" +
            std::to_string(kIdeographBlank) + "]] >>");
        fonts += " /F5 " +
                 std::to_string(doc.Add("<< /Type /Font /Subtype /Type0 /BaseFont "
                                        "/DroidSansFallback /Encoding /UniGB-UCS2-H "
                                        "/DescendantFonts [" +
                                        std::to_string(cid_font) + " 0 R] >>")) +
                 " 0 R";
        doc.Open(content, "<< /Font <<" + fonts + " >> >>");
        return plx::test::ReadLineWords(doc.Page());
    }

    // A Type 3 font whose characters are squares an em wide, as ideographs fill their em,
    // mapped to kSquareRepertoire from code 0x21, and whose code 0x20 is a blank.
    static int AddSquareFont(plx::test::ContentDoc& doc) {
        const int square = doc.AddStream("", "1000 0 0 -120 1000 880 d1 0 -120 1000 1000 re f");
        const int blank = doc.AddStream("", std::to_string(kIdeographBlank) + " 0 d0");
        std::string cmap = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                           "1 begincodespacerange <00> <FF> endcodespacerange\n" +
                           std::to_string(kSquareRepertoire.size() + 1) +
                           " beginbfchar\n<20> <0020>\n";
        std::string names, widths = std::to_string(kIdeographBlank);
        for (size_t k = 0; k < kSquareRepertoire.size(); ++k) {
            char line[32];
            std::snprintf(line, sizeof line, "<%02X> <%04X>\n", static_cast<unsigned>(0x21 + k),
                          static_cast<unsigned>(kSquareRepertoire[k]));
            cmap += line;
            names += " /q";
            widths += " 1000";
        }
        cmap += "endbfchar\nendcmap end end";
        const int unicode = doc.AddStream("", cmap);
        return doc.Add("<< /Type /Font /Subtype /Type3 /FontBBox [0 -120 1000 880] "
                       "/FontMatrix [0.001 0 0 0.001 0 0] /CharProcs << /q " +
                       std::to_string(square) + " 0 R /b " + std::to_string(blank) +
                       " 0 R >> /Encoding << /Type /Encoding /Differences [32 /b" + names +
                       "] >> /FirstChar 32 /LastChar " +
                       std::to_string(0x20 + kSquareRepertoire.size()) + " /Widths [" + widths +
                       "] /ToUnicode " + std::to_string(unicode) + " 0 R >>");
    }

    // Every ideograph phrase in `font` at every size, tracked 0.05 to 0.2 em every way,
    // reads as it is in every form.
    static void ExpectIdeographLines(IdeographFont font) {
        const Tracking hows[] = {Tracking::e_char_spacing, Tracking::e_text_array,
                                 Tracking::e_word_by_word};
        for (double size : {9.0, 12.0, 28.0}) {
            std::string content;
            std::vector<Expected> expected;
            double y = 760;
            for (double track : {0.05, 0.1, 0.15, 0.2}) {
                for (size_t how = 0; how < std::size(hows); ++how) {
                    for (const IdeographPhrase& phrase : kIdeographPhrases) {
                        if (phrase.hangul && (font != IdeographFont::e_square ||
                                              hows[how] == Tracking::e_word_by_word))
                            continue;
                        content += IdeographLine(font, size, track, hows[how], phrase.text, y);
                        expected.push_back({plx::UString(phrase.text.c_str()).ToUtf8(),
                                            std::to_string(size) + " pt, " + std::to_string(track) +
                                                " em, way " + std::to_string(how)});
                        y -= 1.5 * size;
                        if (y > 20) continue;
                        // The page is full: read it and go on with a new one.
                        ExpectPage(content, expected);
                        y = 760;
                    }
                }
            }
            ExpectPage(content, expected);
        }
    }

    // A line's words and how the line was set.
    struct Expected {
        std::string words, set;
    };

    // Reads a page of `content` and expects its lines to read `expected`; both are emptied.
    static void ExpectPage(std::string& content, std::vector<Expected>& expected) {
        const plx::test::LineWords got = ReadPage(content);
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(expected[i].set);
            plx::test::ExpectLine(got, i, expected[i].words);
        }
        content.clear();
        expected.clear();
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
                             Tracking::e_word_by_word, Tracking::e_letter_by_letter};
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
                    y -= 1.6 * size;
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
        // A code listing that spaces the letters of each word evenly, each its own string,
        // on a line whose other strings keep their letters side by side.
        {"letters spaced evenly only in one stretch",
         "BT /F1 9.9626 Tf 40 700 Td [(#) 158 (#) 158 (#) 158 (#)] TJ 22 0 Td "
         "[(i) -133 (m) -134 (p) -133 (o) -133 (r) -133 (t)] TJ [-826 (c) -93 (p) -93 (p) -92 "
         "(y) -93 (y)] TJ ET",
         "#### import cppyy"},
        // Each word of the listing keeps a spacing of its own; the gap between words stands
        // out from both.
        {"two evenly spaced words",
         "BT /F1 10 Tf 40 700 Td [(f) -150 (r) -150 (o) -150 (m) -400 (l) -120 (i) -120 (s) -120 "
         "(t)] TJ ET",
         "from list"},
        // One-letter words set apart as far as word spaces, evenly or not, and two letters
        // alone, stay apart.
        {"initials a label each", "BT /F2 10 Tf 40 700 Td [(J) -400 (A) -400 (S) -400 (O)] TJ ET",
         "J A S O"},
        {"two letters alone", "BT /F1 10 Tf 40 700 Td [(a) -150 (I)] TJ ET", "a I"},
        // Figures set a digit a column, by character spacing or by placing each digit on its
        // own, stand as far apart as word spaces or more: each is a cell.
        {"digits spread as columns by character spacing",
         "BT /F1 10 Tf 6 Tc 40 700 Td (12345) Tj ET", "1 2 3 4 5"},
        {"digits placed a cell each",
         "BT /F1 10 Tf 40 700 Td [(1) -600 (2) -600 (3) -600 (4)] TJ ET", "1 2 3 4"},
        // A year tracked by a third of an em, alone on its line, by text-array adjustments or
        // a move and string a digit: one figure, where one-letter words so spaced would part.
        {"a year tracked by its text array",
         "BT /F1 10 Tf 40 700 Td [(2) -300 (0) -300 (2) -300 (3)] TJ ET", "2023"},
        {"a year tracked a digit at a time",
         "BT /F1 10 Tf 40 700 Td (2) Tj 8 0 Td (0) Tj 8 0 Td (2) Tj 8 0 Td (3) Tj ET", "2023"},
        // Numbers of one digit listed among words, a word space apart as wide as that
        // tracking, stay apart.
        {"digits listed among words",
         "BT /F1 10 Tf 40 700 Td [(will) -333 (print) -333 (1) -333 (2) -333 (3) -333 (4) -333 "
         "(5)] TJ ET",
         "will print 1 2 3 4 5"},
        // One-letter words placed on their own, evenly, a narrow space apart: no word space
        // stands out from another.
        {"one-letter words placed evenly",
         "BT /F1 10 Tf 40 700 Td [(a) -250 (b) -250 (c) -250 (d)] TJ ET", "a b c d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plx::test::ExpectLine(ReadPage(c.content), 0, c.expected);
    }
}

TEST_F(TrackedTextTest, IdeographsPartOnlyAtBlanksAndWideGaps) {
    ExpectIdeographLines(IdeographFont::e_square);
}

TEST_F(TrackedTextTest, IdeographsOfTheSystemFontPartOnlyAtBlanksAndWideGaps) {
    if (std::FILE* f = std::fopen(kSystemCJKFont, "rb"))
        std::fclose(f);
    else
        GTEST_SKIP() << kSystemCJKFont << " is not installed";
    ExpectIdeographLines(IdeographFont::e_system);
}

// Lines of ideographs part where a gap stands out from the gaps their characters keep, as
// recognised text over a scan keeps those of the scanned ink, and at the blanks beside
// Latin words; tracking alone parts nothing.
TEST_F(TrackedTextTest, IdeographLinesPartWhereAGapStandsOut) {
    const auto shown = [](const std::u16string& text) {
        return Shown(IdeographFont::e_square, text);
    };
    // Every character placed on its own `step` em after the one before at 12 pt, the fifth
    // `wider` em further.
    const auto one_by_one = [&](double step, double wider) {
        std::ostringstream out;
        out << "BT /F4 12 Tf ";
        double x = 40;
        const std::u16string text = u"限于篇幅本文仅讨论";
        for (size_t k = 0; k < text.size(); ++k) {
            if (k == 4) x += wider * 12;
            out << "1 0 0 1 " << x << " 700 Tm " << shown(text.substr(k, 1)) << " Tj ";
            x += step * 12;
        }
        return out.str() + "ET";
    };
    struct Case {
        const char* name;
        std::string content;
        const char* expected;
    };
    const Case cases[] = {
        {"recognised text whose characters touch, one gap a fifth of an em wider",
         one_by_one(1.0, 0.2), "限于篇幅 本文仅讨论"},
        {"tracked by a tenth of an em, one gap of an em", one_by_one(1.1, 0.9),
         "限于篇幅 本文仅讨论"},
        {"tracked by a tenth of an em, one gap a fifth of an em wider", one_by_one(1.1, 0.2),
         "限于篇幅 本文仅讨论"},
        {"Latin words with their blanks among tracked ideographs",
         "BT /F4 12 Tf 1.2 Tc 40 700 Td " + shown(u"限于篇幅") +
             " Tj /F0 12 Tf ( PDF ) Tj /F4 12 Tf " + shown(u"本文仅讨论") + " Tj ET",
         "限于篇幅 PDF 本文仅讨论"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plx::test::ExpectLine(ReadPage(c.content), 0, c.expected);
    }
}
