// Combining marks (Arabic vowel marks, Latin accents drawn as glyphs of their own) go with
// the letter they stand on: they start no word and no line, whatever their offsets, and read
// in logical order in every form.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "PDF/ContentDoc.h"
#include "PDF/Quillo.h"
#include "PDF/Text/EngineFixtures.h"
#include "PDF/Text/LineWords.h"

namespace {

using plx::test::Type3Glyph;

// A letter of the test font and the marks drawn on it, in logical order (bottom up).
struct Cluster {
    char letter;
    std::string marks;
};

// The widths of the test font's letters, in its 1000-unit em.
int LetterWidth(char letter) {
    switch (letter) {
    case 'B':
        return 400; // waw
    case 'G':       // lam
    case 'I':
        return 200; // alef wasla
    default:
        return 500;
    }
}

// The advance of the marks that have one, in the test font's 1000-unit em.
constexpr int kTinyAdvance = 20;

// Marks above the letter are raised, the kasra (code 3) lowered, each by its own offset.
double MarkRise(char mark, size_t place) {
    return mark == '\3' ? -0.05 : 0.06 + 0.05 * static_cast<double>(place);
}

// How the marks of a line are drawn.
enum class Drawn {
    e_own_runs,    // right to left text set left to right: each mark placed on its own,
                   // raised or lowered, before its letter, the last mark first
    e_text_array,  // so, with the marks in the letters' text array, moved back over it
    e_array_after, // so, each mark in the text array after its letter, the pen moved back
                   // onto the letter for it, the first mark first
    e_after,       // left to right text: each mark placed on its own after its letter
    e_tracked,     // left to right text: marks after their letter in the word's string, every
                   // glyph tracked by a fifth of an em (marks of codes below 8)
};

std::string Hex(char c) {
    char out[8];
    std::snprintf(out, sizeof out, "<%02X>", static_cast<unsigned char>(c));
    return out;
}

// The content of a line of `words` at `size` points from (x, y), its clusters given left to
// right as drawn on the page, the words a blank's width (300) apart. Marks have no advance,
// or with `tiny` one of kTinyAdvance.
std::string DrawLine(const std::vector<std::vector<Cluster>>& words, Drawn drawn, double size,
                     double x, double y, bool tiny = false) {
    const int mark_advance = tiny ? kTinyAdvance : 0;
    const double tracking = drawn == Drawn::e_tracked ? 0.2 * size : 0;
    std::string out = "BT /F1 " + std::to_string(size) + " Tf " + std::to_string(tracking) + " Tc ";
    const auto at = [&](double px, double py) {
        return "1 0 0 1 " + std::to_string(px) + " " + std::to_string(py) + " Tm ";
    };
    double pen = x;
    for (const auto& word : words) {
        if (drawn == Drawn::e_text_array || drawn == Drawn::e_array_after) out += at(pen, y) + "[";
        if (drawn == Drawn::e_tracked) out += at(pen, y) + "(";
        for (const Cluster& c : word) {
            const int width = LetterWidth(c.letter);
            const double end = pen + width * size / 1000;
            for (size_t k = c.marks.size(); k-- > 0;) {
                const std::string mark =
                    Hex(static_cast<char>(c.marks[k] + (mark_advance ? 10 : 0)));
                if (drawn == Drawn::e_text_array)
                    out += std::to_string(-width) + " " + mark + " " +
                           std::to_string(width + mark_advance) + " ";
                else if (drawn == Drawn::e_own_runs)
                    out += at(end, y + MarkRise(c.marks[k], k) * size) + mark + " Tj ";
            }
            if (drawn == Drawn::e_text_array || drawn == Drawn::e_array_after)
                out += Hex(c.letter);
            else if (drawn == Drawn::e_tracked)
                out += c.letter;
            else
                out += at(pen, y) + Hex(c.letter) + " Tj ";
            pen = end + tracking;
            for (size_t k = 0; k < c.marks.size(); ++k) {
                if (drawn == Drawn::e_array_after)
                    out += " " + std::to_string(width / 2) + " " +
                           Hex(static_cast<char>(c.marks[k] + (mark_advance ? 10 : 0))) + " " +
                           std::to_string(mark_advance - width / 2) + " ";
                if (drawn == Drawn::e_after)
                    out += at(end, y + MarkRise(c.marks[k], k) * size) + Hex(c.marks[k]) + " Tj ";
                if (drawn != Drawn::e_tracked) continue;
                out += "\\00" + std::to_string(c.marks[k]);
                pen += tracking;
            }
        }
        if (drawn == Drawn::e_text_array || drawn == Drawn::e_array_after) out += "] TJ ";
        if (drawn == Drawn::e_tracked) out += ") Tj ";
        pen += 300 * size / 1000;
    }
    return out + "ET";
}

class CombiningMarkTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { plx::Quillo::Initialize(); }
    static void TearDownTestSuite() { plx::Quillo::Terminate(); }

    // The lines of a page of `content` in a Type 3 font /F1 of rectangle letters (Arabic
    // ones from A, Latin ones from a) and marks that paint over the letter before their
    // origin (codes 1 to 6), and the same marks with a tiny advance (codes 11 to 16).
    static plx::test::LineWords ReadPage(const std::string& content) {
        plx::test::ContentDoc doc;
        const auto mark = [](int code, int advance, int bottom, const char* unicode) {
            const std::string b = std::to_string(bottom), t = std::to_string(bottom + 100);
            return Type3Glyph{code, advance,
                              std::to_string(advance) + " 0 -350 " + b + " -150 " + t +
                                  " d1 -350 " + b + " 200 100 re f",
                              unicode};
        };
        // The marks from code 1, and the same with a tiny advance from code 11.
        const char* const marks[] = {"064E", "064F", "0650", "0651", "0652", "0301"};
        std::vector<Type3Glyph> glyphs;
        for (int advance : {0, kTinyAdvance})
            for (int k = 0; k < 6; ++k)
                glyphs.push_back(
                    mark(k + 1 + (advance ? 10 : 0), advance, k == 2 ? -250 : 600, marks[k]));
        for (const char* l : {"A0646", "B0648", "C0628", "D0630", "E0643", "F064A", "G0644",
                              "H0647", "I0671", "a0061", "c0063", "d0064", "e0065", "f0066"})
            glyphs.push_back(plx::test::RectGlyph(l[0], LetterWidth(l[0]), l + 1, 500));
        const int font = plx::test::AddType3Glyphs(doc, glyphs);
        doc.Open(content, "<< /Font << /F1 " + plx::test::FontRef(font) + " >> >>");
        return plx::test::ReadLineWords(doc.Page());
    }
};

// يَكْذِبُونَ and ٱللَّهُ as drawn left to right, each mark before the letter it stands on.
const std::vector<Cluster> kYakdhibuna = {{'A', "\1"}, {'B', ""},   {'C', "\2"},
                                          {'D', "\3"}, {'E', "\5"}, {'F', "\1"}};
const std::vector<Cluster> kAllahu = {{'H', "\2"}, {'G', "\4\1"}, {'G', ""}, {'I', ""}};
const char* const kYakdhibunaText =
    "\u064A\u064E\u0643\u0652\u0630\u0650\u0628\u064F\u0648\u0646\u064E";
const char* const kAllahuText = "\u0671\u0644\u0644\u0651\u064E\u0647\u064F";
// café dé, left to right, each accent after its letter.
const std::vector<Cluster> kCafe = {{'c', ""}, {'a', ""}, {'f', ""}, {'e', "\6"}};
const std::vector<Cluster> kDe = {{'d', ""}, {'e', "\6"}};

} // namespace

TEST_F(CombiningMarkTest, MarksGoWithTheirLetter) {
    struct Case {
        const char* name;
        std::vector<std::vector<Cluster>> words;
        Drawn drawn;
        double size;
        bool tiny;
        std::string expected;
    };
    const std::string both = std::string(kAllahuText) + " " + kYakdhibunaText;
    const std::string cafe = "cafe\u0301 de\u0301";
    const Case cases[] = {
        {"arabic, own runs, 12 pt", {kYakdhibuna, kAllahu}, Drawn::e_own_runs, 12, false, both},
        {"arabic, own runs, 28 pt",
         {kAllahu, kYakdhibuna},
         Drawn::e_own_runs,
         28,
         false,
         std::string(kYakdhibunaText) + " " + kAllahuText},
        {"arabic, own runs, tiny advance",
         {kYakdhibuna, kAllahu},
         Drawn::e_own_runs,
         12,
         true,
         both},
        {"arabic, text array, 9 pt", {kYakdhibuna, kAllahu}, Drawn::e_text_array, 9, false, both},
        {"arabic, tiny advance", {kYakdhibuna, kAllahu}, Drawn::e_text_array, 14, true, both},
        {"arabic, marks after their letter, 12 pt",
         {kYakdhibuna, kAllahu},
         Drawn::e_array_after,
         12,
         false,
         both},
        {"arabic, marks after their letter, tiny advance",
         {kAllahu, kYakdhibuna},
         Drawn::e_array_after,
         9,
         true,
         std::string(kYakdhibunaText) + " " + kAllahuText},
        {"latin, own runs, 9 pt", {kCafe, kDe}, Drawn::e_after, 9, false, cafe},
        {"latin, tracked string", {kCafe, kDe}, Drawn::e_tracked, 20, false, cafe},
        {"latin, own runs, 24 pt", {kCafe, kDe}, Drawn::e_after, 24, false, cafe},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = ReadPage(DrawLine(c.words, c.drawn, c.size, 100, 700, c.tiny));
        plx::test::ExpectLine(got, 0, c.expected);
        EXPECT_EQ(1u, got.plain.size());
    }
}

TEST_F(CombiningMarkTest, MarksMakeNoLineOfTheirOwn) {
    // A paragraph whose marks stand over and under its letters, each placed on its own.
    std::string content;
    for (int line = 0; line < 4; ++line)
        content += DrawLine({kYakdhibuna, kAllahu, kYakdhibuna}, Drawn::e_own_runs, 12, 100,
                            700 - 16 * line) +
                   " ";
    const auto got = ReadPage(content);
    const std::string expected =
        std::string(kYakdhibunaText) + " " + kAllahuText + " " + kYakdhibunaText;
    for (size_t i = 0; i < 4; ++i) plx::test::ExpectLine(got, i, expected);
    EXPECT_EQ(4u, got.plain.size());
}
