#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "Common/UString.h"
#include "PDF/Annot.h"
#include "PDF/Annots/AnnotDoc.h"
#include "PDF/Annots/ContentOps.h"
#include "PDF/Annots/FreeText.h"
#include "PDF/Font.h"
#include "SDF/Objects/Obj.h"
#include "SDF/SDFDoc.h"
#include "Support/Raises.h"

namespace {

using plx::PDF::Annot;
using plx::PDF::Rect;
using plx::PDF::Annots::FreeText;
using plx::test::AppearanceText;
using plx::test::Entry;

using FreeTextAppearanceTest = plx::test::AnnotLibraryTest;

// The operands of every Tm of a content text, in order.
std::vector<std::vector<double>> TextMatrices(const std::string& content) {
    std::vector<std::vector<double>> out;
    std::istringstream lines(content);
    for (std::string line; std::getline(lines, line);) {
        if (line.size() < 3 || line.compare(line.size() - 3, 3, " Tm") != 0) continue;
        std::istringstream numbers(line.substr(0, line.size() - 3));
        std::vector<double> m;
        for (double v; numbers >> v;) m.push_back(v);
        out.push_back(m);
    }
    return out;
}

// The sizes of every Tf of a content text.
std::vector<double> FontSizes(const std::string& content) {
    std::vector<double> out;
    std::istringstream lines(content);
    for (std::string line; std::getline(lines, line);) {
        if (line.size() < 3 || line.compare(line.size() - 3, 3, " Tf") != 0) continue;
        std::istringstream fields(line);
        std::string name;
        double size = 0;
        fields >> name >> size;
        out.push_back(size);
    }
    return out;
}

class FreeTextDoc {
public:
    // A free text over Rect [0 0 100 50] without border unless `entries` say otherwise.
    int Add(const std::string& entries) {
        return m_doc.Add("<< /Type /Annot /Subtype /FreeText /Rect [0 0 100 50] /Border [0 0 0] " +
                         entries + " >>");
    }
    Annot Refreshed(int num) {
        Annot annot(m_doc.Obj(num));
        annot.RefreshAppearance();
        return annot;
    }
    plx::test::AnnotDoc m_doc;
};

TEST_F(FreeTextAppearanceTest, LinesBreakAtLineFeedsAndStartAtTheMargin) {
    FreeTextDoc doc;
    const int lf = doc.Add("/DA (/Helv 10 Tf) /Contents (a\nb)");
    const int crlf = doc.Add("/DA (/Helv 10 Tf) /Contents (a\r\nb)");
    doc.m_doc.Open();
    for (int num : {lf, crlf}) {
        SCOPED_TRACE(num);
        const std::string content = AppearanceText(doc.Refreshed(num));
        // Size 10: line height 12, margin 2; baselines 50 - 12 and 50 - 24.
        const auto tm = TextMatrices(content);
        ASSERT_EQ(2u, tm.size()) << content;
        EXPECT_EQ((std::vector<double>{1, 0, 0, 1, 2, 38}), tm[0]);
        EXPECT_EQ((std::vector<double>{1, 0, 0, 1, 2, 26}), tm[1]);
    }
}

TEST_F(FreeTextAppearanceTest, CentredLinesKeepTheMargin) {
    FreeTextDoc doc;
    const int centred = doc.Add("/DA (/Helv 10 Tf) /Contents (ab) /Q 1");
    const int right = doc.Add("/DA (/Helv 10 Tf) /Contents (ab) /Q 2");
    doc.m_doc.Open();
    const std::string content = AppearanceText(doc.Refreshed(centred));
    const plx::UString text(std::string("ab"));
    const plx::PDF::Font font =
        plx::PDF::Font::CreateByName(doc.m_doc.Doc().Doc().GetSDFDoc(), "Helvetica", &text);
    const double width = FreeText::MeasureText(text, font, 10, !font.IsSimple()).x2;
    ASSERT_GT(width, 0);
    const auto tm = TextMatrices(content);
    ASSERT_EQ(1u, tm.size()) << content;
    EXPECT_NEAR((100 - width) / 2, tm[0][4], 1e-6);
    const auto tm_right = TextMatrices(AppearanceText(doc.Refreshed(right)));
    ASSERT_EQ(1u, tm_right.size());
    EXPECT_NEAR(100 - width - 2, tm_right[0][4], 1e-6);
}

TEST_F(FreeTextAppearanceTest, AutomaticSizeTakesTheLargestThatFits) {
    FreeTextDoc doc;
    const int short_text = doc.Add("/DA (/Helv 0 Tf) /Contents (a)");
    std::string words;
    for (int i = 0; i < 30; ++i) words += "word ";
    const int long_text = doc.Add("/DA (/Helv 0 Tf) /Contents (" + words + ")");
    const int too_long = doc.Add("/DA (/Helv 0 Tf) /Contents (" + words + words + words + ")");
    doc.m_doc.Open();
    EXPECT_EQ(20, FontSizes(AppearanceText(doc.Refreshed(short_text))).back());
    const double size = FontSizes(AppearanceText(doc.Refreshed(long_text))).back();
    EXPECT_LT(size, 20);
    EXPECT_EQ(8, FontSizes(AppearanceText(doc.Refreshed(too_long))).back());
}

TEST_F(FreeTextAppearanceTest, AWordWiderThanALineBreaksBetweenCharacters) {
    FreeTextDoc doc;
    const int num = doc.Add("/DA (/Helv 12 Tf) /Contents (" + std::string(40, 'm') + ")");
    doc.m_doc.Open();
    const auto tm = TextMatrices(AppearanceText(doc.Refreshed(num)));
    ASSERT_GE(tm.size(), 2u);
    EXPECT_EQ(tm[0][4], tm[1][4]);
    EXPECT_NEAR(tm[0][5] - 14.4, tm[1][5], 1e-9);
}

// The texts of the shown strings of a content, NUL bytes (the high bytes of two-byte codes)
// left out; empty strings are skipped.
std::vector<std::string> ShownTexts(const std::string& content) {
    std::vector<std::string> out;
    std::istringstream lines(content);
    for (std::string line; std::getline(lines, line);) {
        if (line.size() < 3 || line.compare(line.size() - 3, 3, " Tj") != 0) continue;
        std::string text;
        for (size_t i = line.find('(') + 1; i < line.size() && line[i] != ')'; ++i) {
            char c = line[i];
            if (c == '\\') {
                c = line[++i];
                if (c >= '0' && c <= '7') {
                    c = static_cast<char>(std::stoi(line.substr(i, 3), nullptr, 8));
                    i += 2;
                }
            }
            if (c != 0) text += c;
        }
        if (!text.empty()) out.push_back(text);
    }
    return out;
}

// In character mode the words are cut into characters, each word after the first preceded
// by a blank of its own: "ab " and the blank give two blanks before the m's.
TEST_F(FreeTextAppearanceTest, CharacterModeSetsABlankBeforeEveryWordButTheFirst) {
    FreeTextDoc doc;
    const int num = doc.Add("/DA (/Helv 12 Tf) /Contents (ab " + std::string(12, 'm') + ")");
    doc.m_doc.Open();
    const std::string content = AppearanceText(doc.Refreshed(num));
    const std::vector<std::string> lines = ShownTexts(content);
    ASSERT_GE(lines.size(), 2u) << content;
    EXPECT_EQ(0u, lines[0].rfind("ab  m", 0)) << lines[0];
    std::string joined;
    for (const std::string& line : lines) joined += line;
    EXPECT_EQ("ab  " + std::string(12, 'm'), joined);
}

TEST_F(FreeTextAppearanceTest, RotatedLinesRunAlongTheHeight) {
    FreeTextDoc doc;
    const int num = doc.Add("/DA (/Helv 10 Tf) /Contents (ab) /Rotate 90");
    doc.m_doc.Open();
    const auto tm = TextMatrices(AppearanceText(doc.Refreshed(num)));
    ASSERT_EQ(1u, tm.size());
    const double expected[] = {0, 1, -1, 0, 12, 2}; // baseline x1 + 12, start y1 + margin
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(expected[i], tm[0][i], 1e-9) << i;
}

TEST_F(FreeTextAppearanceTest, ColoursOfTextBorderAndBackground) {
    FreeTextDoc doc;
    const int plain = doc.Add("/DA (0 0 1 RG 0 1 0 rg /Helv 10 Tf) /Contents (a) /Border [0 0 1]");
    const int colored = doc.Add("/DA (0 0 1 RG /Helv 10 Tf) /Contents (a) /Border [0 0 1] "
                                "/TextColor [0 0 1] /LineColor [0.5] /C [1 1 0]");
    doc.m_doc.Open();
    const std::string a = AppearanceText(doc.Refreshed(plain));
    // The border takes the DA stroke colour; the text is red whatever DA says.
    EXPECT_NE(std::string::npos, a.find("0 1 0 rg\n0.5 0.5 99 49  re\nS\nQ\n")) << a;
    EXPECT_NE(std::string::npos, a.find("1 0 0 rg\n")) << a;
    const std::string b = AppearanceText(doc.Refreshed(colored));
    EXPECT_NE(std::string::npos, b.find("0.5 SCN\n")) << b;
    EXPECT_NE(std::string::npos, b.find("1 1 0 rg\n")) << b;
    EXPECT_NE(std::string::npos, b.find("0 0 1 rg\n")) << b;
}

TEST_F(FreeTextAppearanceTest, NothingDrawnOrRaisedBeforeDrawing) {
    FreeTextDoc doc;
    const int narrow = doc.Add("/DA (/Helv 10 Tf) /Contents (a) /Border [0 0 3] /Rect [0 0 100 2]");
    const int bare = doc.Add("/DA (/Helv 10 Tf) /Contents (a)");
    doc.m_doc.Open();
    EXPECT_EQ("none", AppearanceText(doc.Refreshed(narrow)));
    doc.m_doc.Obj(bare)->Erase(plx::SDF::e_DA);
    FreeText text(doc.m_doc.Obj(bare));         // the handle of a dictionary without DA adds it ...
    doc.m_doc.Obj(bare)->Erase(plx::SDF::e_DA); // ... so it is taken away again
    EXPECT_RAISES(text.RefreshAppearanceImpl(), "da_obj", "FreeText missing required DA entry");
    EXPECT_EQ("none", Entry(doc.m_doc.Obj(bare), "AP"));
}

// The callout [150 80 120 60 100 25] with a border of 1: the knee's segment from p3 (100, 25)
// to p2 (120, 60) on its own, then the segment to p1 (150, 80) with its ending there. The
// segment's direction is a = atan2(20, 30); an ending's size is 5 * 1 + 2 = 7, so an open
// arrow's barbs end 7 away from the tip at a turn of 30 degrees either side of the way
// back, at (146.8974, 73.7251) and (143.0145, 79.5495), and a closed arrow's base lies
// 7 cos 30° back along the line, at (144.9560, 76.6373). The fill flag is off: closed
// shapes are stroked only.
TEST_F(FreeTextAppearanceTest, CalloutEndsInItsLineEndingAtTheFirstPoint) {
    const struct {
        const char* le;
        std::vector<plx::test::ExpectedOp> ending;
    } cases[] = {
        {"", {{"m", {120, 60}}, {"l", {150, 80}}, {"S", {}}}},
        {"/LE /OpenArrow",
         {{"m", {120, 60}},
          {"l", {150, 80}},
          {"m", {146.8974, 73.7251}},
          {"l", {150, 80}},
          {"l", {143.0145, 79.5495}},
          {"S", {}}}},
        {"/LE /ClosedArrow",
         {{"m", {120, 60}},
          {"l", {144.9560, 76.6373}},
          {"l", {146.8974, 73.7251}},
          {"l", {150, 80}},
          {"l", {143.0145, 79.5495}},
          {"l", {144.9560, 76.6373}},
          {"S", {}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.le);
        FreeTextDoc doc;
        const int num = doc.Add(std::string("/DA (/Helv 10 Tf) /Contents (a) /Border [0 0 1] "
                                            "/IT /FreeTextCallout /CL [150 80 120 60 100 25] ") +
                                c.le);
        doc.m_doc.Open();
        Annot annot = doc.Refreshed(num);
        const std::vector<plx::test::ContentOp> ops = plx::test::AppearancePathOps(annot);
        // The border's rectangle, then the knee's segment and the ending.
        ASSERT_GE(ops.size(), 5u);
        EXPECT_EQ("re", ops[0].op);
        std::vector<plx::test::ExpectedOp> expected = {
            {"S", {}}, {"m", {100, 25}}, {"l", {120, 60}}, {"S", {}}};
        expected.insert(expected.end(), c.ending.begin(), c.ending.end());
        // Numbers are written to six significant digits.
        plx::test::ExpectOps(expected, {ops.begin() + 1, ops.end()}, 1e-3);
        const Rect r = annot.GetRect();
        EXPECT_EQ(0, r.x1);
        EXPECT_EQ(0, r.y1);
        EXPECT_GE(r.x2, 150);
        EXPECT_GE(r.y2, 80);
    }
}

} // namespace
