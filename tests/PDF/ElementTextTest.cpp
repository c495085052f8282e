/*
 * Checks what a content reader reports for the text operators of a PDF content stream: the order
 * of elements, the text and adjustment of a run, glyph positions, line offsets and boxes. A test
 * hands Read a content string and a resource dictionary, then steps through the elements with
 * NextElement or lets Types call a function on them and return their types. Stepping tests pass
 * the text-begin element first to reach the run. Expected numbers are worked out from glyph widths
 * in thousandths of the font size, so they change together with the fonts and contents.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Common/UString.h"
#include "PDF/Content/CharIterator.h"
#include "PDF/ContentReading.h"
#include "PDF/Content/ElementGeometry.h"
#include "PDF/Font.h"
#include "PDF/Content/GState.h"
#include "PDF/Rect.h"

namespace {

using plx::PDF::CharIterator;
using plx::PDF::Element;
using plx::PDF::GState;
using plx::PDF::Rect;

// /F1 is Helvetica: a 556, b 556, space 278, A 667 in 1000-unit glyph space.
const char* const kHelvetica =
    "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
    "/Encoding /WinAnsiEncoding >> >> >>";

// Collects the x of a run's glyphs in the order shown. The values do not restart with the run: the
// first glyph of a second run already includes the advance of the run before it.
std::vector<double> GlyphX(const Element& el) {
    std::vector<double> xs;
    for (CharIterator it = el.GetCharIterator(), end = el.GetCharIteratorEnd(); it != end; ++it)
        xs.push_back(it.m_x);
    return xs;
}

class ElementTextTest : public plx::test::ContentTest {};

TEST_F(ElementTextTest, TextObjectGivesBeginRunsAndEnd) {
    Read("BT /F1 12 Tf 1 0 0 1 100 700 Tm (ab) Tj ET", kHelvetica);
    EXPECT_EQ(Element::e_text_begin, NextElement().GetType());
    Element& run = NextElement();
    ASSERT_EQ(Element::e_text, run.GetType());
    double x = -1, y = -1;
    run.GetTextStartPoint(x, y);
    // The start point is 0, 0 although Tm places the text at 100, 700, because it is given in text
    // space, before the text matrix applies.
    EXPECT_EQ(0, x);
    EXPECT_EQ(0, y);
    EXPECT_TRUE(run.HasTextMatrix());
    EXPECT_NEAR(2 * 556 * 0.012, run.GetTextLength(), 1e-9);
    EXPECT_EQ(plx::UString("ab"), run.GetTextString());
    EXPECT_EQ(2u, run.GetTextDataSize());
    run.GetTextEndPoint(x, y);
    EXPECT_NEAR(run.GetTextLength(), x, 1e-9);
    EXPECT_EQ(Element::e_text_end, NextElement().GetType());
    EXPECT_EQ(nullptr, m_reader.Next());
}

TEST_F(ElementTextTest, TJNumbersAdjustTheNextRunAndAreListed) {
    Read("BT /F1 10 Tf [(a) -120 (b)] TJ ET", kHelvetica);
    NextElement();
    Element& first = NextElement();
    EXPECT_EQ(0, first.GetPosAdjustment());
    // The change flags describe the element just returned, so this has to be asked before the next
    // NextElement call.
    EXPECT_FALSE(m_reader.IsChanged(GState::e_text_pos_offset));
    Element& second = NextElement();
    ASSERT_EQ(Element::e_text, second.GetType());
    // The number is reported as written, sign included. A negative one moves the run right, here
    // by 120 / 1000 * 10 = 1.2.
    EXPECT_EQ(-120, second.GetPosAdjustment());
    EXPECT_TRUE(m_reader.IsChanged(GState::e_text_pos_offset));
    // 5.56 for the a, then 1.2 for the adjustment.
    ASSERT_EQ(1u, GlyphX(second).size());
    EXPECT_NEAR(6.76, GlyphX(second)[0], 1e-9);
}

TEST_F(ElementTextTest, AdjustmentAfterTheLastStringCarriesToTheNextRunOnly) {
    // The first -50 outlives its TJ and reaches the (b) shown by Tj. The second is followed by a
    // painted path, which discards it, so the last (b) reports 0.
    Read("BT /F1 10 Tf [(a) -50] TJ (b) Tj [(a) -50] TJ 0 0 m 1 1 l S (b) Tj ET", kHelvetica);
    std::vector<double> adjustments;
    Types([&](Element& el) {
        if (el.GetType() == Element::e_text) adjustments.push_back(el.GetPosAdjustment());
    });
    EXPECT_EQ((std::vector<double>{0, -50, 0, 0}), adjustments);
}

TEST_F(ElementTextTest, TextArrayOperandsOfEveryShapeShowTheirStringsAndNumbers) {
    // Each run as its text and the adjustment before it.
    struct Case {
        const char* content;
        std::vector<std::pair<std::string, double>> runs;
    };
    // Numbers in a row add up and go to the next string, even an empty one: -1 and -2 give the
    // empty run -3 and leave (b) with 0. The trailing 7 has no run to move, and the 1 inside a
    // nested array does not count. With surplus operands the last one is used, so [(a)] [(b)] TJ
    // shows b alone.
    const Case cases[] = {
        {"[(a) -120 (b)] TJ", {{"a", 0}, {"b", -120}}},
        {"[ (a) -1 -2 () (b) 7 ] TJ", {{"a", 0}, {"", -3}, {"b", 0}}},
        {"[<61> 1 <6262>] TJ", {{"a", 0}, {"bb", 1}}},
        // Elements that are neither strings nor numbers show and move nothing.
        {"[(a) /N -120 [1] true <</K 1>> (b) null (c)] TJ", {{"a", 0}, {"b", -120}, {"c", 0}}},
        {"[(a) 1 (b) 2] TJ (c) Tj", {{"a", 0}, {"b", 1}, {"c", 2}}},
        {"(x) [(a)] TJ", {{"a", 0}}},
        {"[(a)] [(b)] TJ", {{"b", 0}}},
        // The wrong operand drops the operator and reading goes on.
        {"[(a)] 5 TJ (b) Tj", {{"b", 0}}},
        {"[(a)] Tj (b) Tj", {{"b", 0}}},
        {"[(a)] (x) TJ (b) Tj", {{"b", 0}}},
        {"TJ (b) Tj", {{"b", 0}}},
        {"5 Tj (b) Tj", {{"b", 0}}},
        // So for the quote operators, whose string shows after the line moves on.
        {"[(a)] ' (b) Tj", {{"b", 0}}},
        {"1 2 3 \" (b) Tj", {{"b", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        Read(std::string("BT /F1 10 Tf ") + c.content + " ET", kHelvetica);
        std::vector<std::pair<std::string, double>> runs;
        Types([&](Element& el) {
            if (el.GetType() != Element::e_text) return;
            // The bytes are copied during the visit with an explicit length, so a zero byte would
            // not cut the text. A null pointer is swapped for an empty literal before the string
            // is built.
            const uint8_t* bytes = el.GetTextData();
            runs.emplace_back(std::string(bytes ? reinterpret_cast<const char*>(bytes) : "",
                                          el.GetTextDataSize()),
                              el.GetPosAdjustment());
        });
        EXPECT_EQ(c.runs, runs);
    }
}

TEST_F(ElementTextTest, NewTextOfATextArrayRunLeavesTheNextRunsAlone) {
    Read("BT /F1 10 Tf [(a) -120 (b)] TJ ET", kHelvetica);
    NextElement();
    Element& first = NextElement();
    // Both letters are 667 wide, so the run measures 13.34 after UpdateTextMetrics. The reader is
    // still inside the array here, and the new bytes must not disturb the -120 and (b) it has yet
    // to deliver.
    const uint8_t bytes[] = {'A', 'B'};
    first.SetTextData(bytes, 2);
    first.UpdateTextMetrics();
    EXPECT_EQ(plx::UString("AB"), first.GetTextString());
    EXPECT_NEAR(2 * 6.67, first.GetTextLength(), 1e-9);
    Element& second = NextElement();
    EXPECT_EQ(plx::UString("b"), second.GetTextString());
    EXPECT_EQ(-120, second.GetPosAdjustment());
}

TEST_F(ElementTextTest, QuoteOperatorsGiveANewLineThenTheRun) {
    // Both quote operators move down by the leading of 12 before showing their string, giving y of
    // -12 and then -24. The double quote also sets word spacing 3 and character spacing 4. A later
    // run overwrites tw and tc, so they end with the state of the last one.
    Read("BT /F1 10 Tf 12 TL (a) ' 3 4 (b) \" ET", kHelvetica);
    std::vector<Element::Type> types;
    std::vector<double> ys;
    double tw = 0, tc = 0;
    types = Types([&](Element& el) {
        if (el.GetType() != Element::e_text) return;
        double x, y;
        el.GetTextStartPoint(x, y);
        ys.push_back(y);
        tw = el.GetGState()->GetWordSpacing();
        tc = el.GetGState()->GetCharSpacing();
    });
    const std::vector<Element::Type> expected = {Element::e_text_begin, Element::e_text_new_line,
                                                 Element::e_text,       Element::e_text_new_line,
                                                 Element::e_text,       Element::e_text_end};
    EXPECT_EQ(expected, types);
    EXPECT_EQ((std::vector<double>{-12, -24}), ys);
    EXPECT_EQ(3, tw);
    EXPECT_EQ(4, tc);
}

TEST_F(ElementTextTest, TextMatrixFlagOnlyForTheFirstRunAfterTm) {
    Read("BT /F1 10 Tf 1 0 0 1 5 5 Tm (a) Tj (b) Tj ET", kHelvetica);
    std::vector<bool> flags;
    Types([&](Element& el) {
        if (el.GetType() == Element::e_text) flags.push_back(el.HasTextMatrix());
    });
    EXPECT_EQ((std::vector<bool>{true, false}), flags);
}

TEST_F(ElementTextTest, RunsWithoutAFontShowNothing) {
    // No Tf precedes the strings, so none of them becomes a run. The line move of the quote
    // operator does not depend on a font and still yields its new-line element.
    Read("BT (a) Tj [(b)] TJ (c) ' ET", kHelvetica);
    const std::vector<Element::Type> expected = {Element::e_text_begin, Element::e_text_new_line,
                                                 Element::e_text_end};
    EXPECT_EQ(expected, Types());
}

TEST_F(ElementTextTest, TextStateEntersTheGlyphPositions) {
    struct Case {
        const char* state;
        const char* text;
        std::vector<double> xs;
        double y;
    };
    // At size 10 an a advances 5.56. 1 Tc adds 1 to that, 2 Tw adds 2 to the space alone, 50 Tz
    // halves the advance to 2.78, and 3 Ts raises the glyph without moving x. The -1000 shifts by
    // a full font size, 10.
    const Case cases[] = {
        {"", "(ab)", {0, 5.56}, 0},
        {"1 Tc", "(ab)", {0, 6.56}, 0},
        {"2 Tw", "(a b)", {0, 5.56, 5.56 + 2.78 + 2}, 0},
        {"50 Tz", "(ab)", {0, 2.78}, 0},
        {"3 Ts", "(a)", {0}, 3},
        {"", "[-1000 (a)]", {10}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.state) + " " + c.text);
        // An array needs TJ and a plain string Tj; the wrong pairing would drop the operator and
        // leave no run to measure.
        const std::string op = c.text[0] == '[' ? " TJ" : " Tj";
        Read(std::string("BT /F1 10 Tf ") + c.state + " " + c.text + op + " ET", kHelvetica);
        NextElement();
        Element& run = NextElement();
        const std::vector<double> xs = GlyphX(run);
        ASSERT_EQ(c.xs.size(), xs.size());
        for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(c.xs[i], xs[i], 1e-9);
        EXPECT_NEAR(c.y, run.GetCharIterator().m_y, 1e-9);
    }
}

TEST_F(ElementTextTest, NewLineOperatorsMoveTheLineStart) {
    // Offsets are relative to the previous line start and do not accumulate. T* moves down by the
    // current leading: 14 from TL at first, then 7, because TD also sets the leading to the
    // negative of its y.
    Read("BT /F1 10 Tf 14 TL 10 20 Td T* 5 -7 TD T* ET", kHelvetica);
    std::vector<std::pair<double, double>> offsets;
    Types([&](Element& el) {
        if (el.GetType() != Element::e_text_new_line) return;
        double x, y;
        el.GetNewTextLineOffset(x, y);
        offsets.emplace_back(x, y);
    });
    const std::vector<std::pair<double, double>> expected = {{10, 20}, {0, -14}, {5, -7}, {0, -7}};
    EXPECT_EQ(expected, offsets);
}

TEST_F(ElementTextTest, BoxOfAHorizontalRunUsesTheFontsAscentAndDescent) {
    // The matrix doubles everything and moves the origin to 100, 200, and the box is given after
    // it is applied. The run is 2 * 5.56 = 11.12 wide, so x2 is 122.24. Ascent and descent are in
    // thousandths, which at size 10 means dividing by 100.
    Read("BT /F1 10 Tf 2 0 0 2 100 200 Tm (ab) Tj ET", kHelvetica);
    NextElement();
    Element& run = NextElement();
    const plx::PDF::Font font = run.GetGState()->GetFont();
    double asc = font.GetAscent();
    double desc = font.GetDescent();
    Rect box;
    ASSERT_TRUE(run.GetBBox(box));
    EXPECT_NEAR(100, box.x1, 1e-9);
    EXPECT_NEAR(100 + 2 * 11.12, box.x2, 1e-9);
    EXPECT_NEAR(200 + 2 * desc / 100, box.y1, 1e-9);
    EXPECT_NEAR(200 + 2 * asc / 100, box.y2, 1e-9);
}

TEST_F(ElementTextTest, BoxOfARunOfAnEmbeddedFont) {
    std::ifstream in(std::string(PLX_TEST_DATA_DIR) + "/Font/TextUnicode.ttf", std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const std::string program((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    ASSERT_FALSE(program.empty());
    // The objects are added in the order they refer to each other: the descriptor needs the number
    // of the font stream, and the font dictionary that of the descriptor.
    const int file = m_doc.AddStream("/Length1 " + std::to_string(program.size()), program);
    const int descriptor =
        m_doc.Add("<< /Type /FontDescriptor /FontName /Box /Flags 32 /Ascent 800 /Descent -200 "
                  "/FontBBox [0 -200 1000 800] /ItalicAngle 0 /StemV 80 /FontFile2 " +
                  std::to_string(file) + " 0 R >>");
    Read("BT /F1 10 Tf 1 0 0 1 50 60 Tm (AB) Tj ET",
         "<< /Font << /F1 << /Type /Font /Subtype /TrueType /BaseFont /Box /FirstChar 65 "
         "/LastChar 66 /Widths [600 700] /FontDescriptor " +
             std::to_string(descriptor) + " 0 R >> >> >>");
    NextElement();
    Element& run = NextElement();
    ASSERT_TRUE(run.GetGState()->GetFont().IsEmbedded());
    EXPECT_NEAR(13, run.GetTextLength(), 1e-9);
    const double asc = run.GetGState()->GetFont().GetAscent();
    const double desc = run.GetGState()->GetFont().GetDescent();
    Rect box;
    ASSERT_TRUE(run.GetBBox(box));
    EXPECT_NEAR(50, box.x1, 1e-9);
    EXPECT_NEAR(63, box.x2, 1e-9);
    EXPECT_NEAR(60 + desc / 100, box.y1, 1e-9);
    EXPECT_NEAR(60 + asc / 100, box.y2, 1e-9);
}

TEST_F(ElementTextTest, StrokedTextGrowsByTheLineWidth) {
    Read("BT /F1 10 Tf (a) Tj 1 Tr 2 w 1 j (a) Tj 0 w (a) Tj ET", kHelvetica);
    std::vector<Rect> boxes;
    Types([&](Element& el) {
        Rect box;
        if (el.GetType() == Element::e_text && el.GetBBox(box)) boxes.push_back(box);
    });
    ASSERT_EQ(3u, boxes.size());
    // Half the width times the CTM's factor (1 for the identity, to the 0.707106781 rule).
    const double f = std::sqrt(2 * 0.707106781 * 0.707106781);
    // The second run starts one advance of 5.56 further right, which is taken off before the left
    // edges are compared. Its box grows by half the width of 2, while a width of 0 still adds
    // 0.001.
    EXPECT_NEAR(boxes[0].x1 - f, boxes[1].x1 - 5.56, 1e-9);
    EXPECT_NEAR(boxes[0].y2 + f, boxes[1].y2, 1e-9);
    EXPECT_NEAR(boxes[0].y2 + 0.001, boxes[2].y2, 1e-9);
}

TEST_F(ElementTextTest, EmptyRunsAndOtherElementsHaveNoBox) {
    Read("BT /F1 10 Tf () Tj ET", kHelvetica);
    // Nonzero corners show what a failed GetBBox writes: the text-begin element clears x2 to 0,
    // the empty run leaves the 3.
    Rect box(1, 2, 3, 4);
    EXPECT_FALSE(NextElement().GetBBox(box)); // e_text_begin
    EXPECT_EQ(0, box.x2);
    Element& empty = NextElement();
    ASSERT_EQ(Element::e_text, empty.GetType());
    box = Rect(1, 2, 3, 4);
    EXPECT_FALSE(empty.GetBBox(box));
    EXPECT_EQ(3, box.x2); // untouched
}

TEST_F(ElementTextTest, Type3FontsScaleByTheirMatrix) {
    // The font matrix scales by 0.002, so size 10 gives 0.02 per glyph unit. There are no glyph
    // procedures to measure, and the box follows FontBBox: -100 becomes -2, 800 becomes 16 and 500
    // becomes 10. The second glyph starts at 250 * 0.02 = 5, which puts the right edge at 15.
    Read("BT /T3 10 Tf (ab) Tj ET",
         "<< /Font << /T3 << /Type /Font /Subtype /Type3 /FontBBox [0 -100 500 800] "
         "/FontMatrix [0.002 0 0 0.002 0 0] /CharProcs << >> "
         "/Encoding << /Differences [97 /a /b] >> /FirstChar 97 /LastChar 98 "
         "/Widths [250 500] >> >> >>");
    NextElement();
    Element& run = NextElement();
    // Advances are the widths times the font size times the matrix.
    EXPECT_NEAR(0.02 * 750, run.GetTextLength(), 1e-9);
    Rect box;
    ASSERT_TRUE(run.GetBBox(box));
    EXPECT_NEAR(0, box.x1, 1e-9);
    EXPECT_NEAR(-2, box.y1, 1e-9);
    EXPECT_NEAR(5 + 10, box.x2, 1e-9); // the last glyph's x plus the box width
    EXPECT_NEAR(16, box.y2, 1e-9);
}

} // namespace
