/*
 * Exercises the free text annotation handle on small dictionaries written as PDF text: what it
 * reads, what it falls back to when an entry is missing or odd, and what it writes back. Entry
 * returns a dictionary value as text, or "none" when it is absent, which lets the tests see
 * changes made by the constructor, the callout setter and the rectangle change. Text measuring
 * needs a font, so that test opens the document first.
 */
#include "PDF/Annots/FreeText.h"

#include <gtest/gtest.h>

#include <string>

#include "Common/UString.h"
#include "PDF/Annot.h"
#include "PDF/Annots/AnnotDoc.h"
#include "PDF/Font.h"
#include "SDF/Objects/Obj.h"
#include "SDF/SDFDoc.h"
#include "Support/Raises.h"

namespace {

using FreeTextTest = plx::test::AnnotLibraryTest;

using plx::PDF::Annot;
using plx::PDF::Point;
using plx::PDF::Rect;
using plx::PDF::Annots::FreeText;
using plx::test::AppearanceText;
using plx::test::Entry;

// Constructing the handle can change the dictionary: a FreeText without DA gains one. An existing
// DA is kept, and another subtype is left alone, so asking it for a font size raises.
TEST_F(FreeTextTest, ConstructorAddsTheDefaultAppearance) {
    plx::test::AnnotDoc doc;
    plx::SDF::Obj* bare = doc.Dict("<< /Subtype /FreeText >>");
    FreeText text(bare);
    EXPECT_EQ("( 1 0 0 RG 0 0 1 rg /Helv 12 Tf )", Entry(bare, "DA"));
    EXPECT_DOUBLE_EQ(12, text.GetFontSize());
    plx::SDF::Obj* own = doc.Dict("<< /Subtype /FreeText /DA (/Helv 7 Tf) >>");
    EXPECT_DOUBLE_EQ(7, FreeText(own).GetFontSize());
    plx::SDF::Obj* other = doc.Dict("<< /Subtype /Square >>");
    FreeText not_free_text(other);
    EXPECT_EQ("none", Entry(other, "DA"));
    EXPECT_RAISES(not_free_text.GetFontSize(), "da_obj", "FreeText missing required DA entry");
}

// Q is cut to a whole number, so 1.9 gives 1. A missing IT means plain free text, but an
// unrecognised one is e_Unknown. For LE, a missing entry or one that is not a name gives 9, while
// an unrecognised name gives 10.
TEST_F(FreeTextTest, QuaddingIntentAndEnding) {
    plx::test::AnnotDoc doc;
    const struct {
        const char* entries;
        int32_t quadding, intent, ending;
    } cases[] = {
        {"", 0, FreeText::e_FreeText, 9},
        {"/Q 2 /IT /FreeTextCallout /LE /OpenArrow", 2, FreeText::e_FreeTextCallout, 3},
        {"/Q 1.9 /IT /FreeTextTypeWriter /LE (x)", 1, FreeText::e_FreeTextTypeWriter, 9},
        {"/IT /FreeText /LE /Foo", 0, FreeText::e_FreeText, 10},
        {"/IT /Other", 0, FreeText::e_Unknown, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        const FreeText text(doc.Dict(std::string("<< /Subtype /FreeText ") + c.entries + " >>"));
        EXPECT_EQ(c.quadding, text.GetQuaddingFormat());
        EXPECT_EQ(c.intent, text.GetIntentName());
        EXPECT_EQ(c.ending, text.GetCalloutLineEnding());
    }
    // A handle over null is allowed here and answers as if LE were missing.
    EXPECT_EQ(9, FreeText(nullptr).GetCalloutLineEnding());
}

TEST_F(FreeTextTest, CalloutPoints) {
    plx::test::AnnotDoc doc;
    FreeText text(doc.Dict("<< /Subtype /FreeText /Rect [10 10 50 50] /CL [1 2 3 4] >>"));
    // p3 starts at (9, 9) so that a getter that left it untouched would show.
    Point p1, p2, p3{9, 9};
    text.GetCalloutLinePoints(p1, p2, p3);
    EXPECT_DOUBLE_EQ(3, p3.x); // four numbers: p3 = p2
    EXPECT_DOUBLE_EQ(4, p3.y);
    text.SetCalloutLinePoints(Point{0, 5}, Point{20, 60}, Point{30, 40});
    EXPECT_EQ("[0 5 20 60 30 40]", Entry(text.GetSDFObj(), "CL"));
    EXPECT_EQ("/FreeTextCallout", Entry(text.GetSDFObj(), "IT"));
    // Rect grows just enough to hold the points: p1 pulls the left to 0 and the bottom to 5, p2
    // lifts the top to 60, and the right edge stays at 50.
    EXPECT_EQ("[0 5 50 60]", Entry(text.GetSDFObj(), "Rect"));
    Point q1{7, 7}, q2{7, 7}, q3{7, 7};
    FreeText(doc.Dict("<< /Subtype /FreeText /CL [1 2 3] >>")).GetCalloutLinePoints(q1, q2, q3);
    EXPECT_DOUBLE_EQ(7, q1.x); // too short: left as they were
}

// Seven numbers are given but four are read, so the count is 4 and the last component is 0.4. An
// empty array counts as 0 components.
TEST_F(FreeTextTest, ColoursAreReadUpToTheirRoom) {
    plx::test::AnnotDoc doc;
    const FreeText text(doc.Dict("<< /Subtype /FreeText /TextColor [0.1 0.2 0.3 0.4 0.5 0.6 0.7] "
                                 "/LineColor [0 0 1] >>"));
    plx::PDF::ColorValue color;
    EXPECT_EQ(4, text.GetTextColor(color));
    EXPECT_TRUE(color.IsInline());
    EXPECT_DOUBLE_EQ(0.4, color[3]);
    EXPECT_EQ(3, text.GetLineColor(color));
    EXPECT_DOUBLE_EQ(1, color[2]);
    EXPECT_EQ(0, FreeText(doc.Dict("<< /Subtype /FreeText /TextColor [] >>")).GetTextColor(color));
}

// Each line is 1.2 times the font size high, 12 at size 10, and the width is that of the longest
// line. CR LF therefore makes three lines, 36 high, and an empty text still takes one line.
TEST_F(FreeTextTest, MeasureTextCountsLinesAtEveryBreak) {
    plx::test::AnnotDoc doc;
    doc.Open();
    plx::SDF::SDFDoc& sdf = doc.Doc().Doc().GetSDFDoc();
    const plx::PDF::Font font = plx::PDF::Font::Create(sdf, plx::PDF::Font::e_courier);
    const struct {
        const char* text;
        double width, height;
    } cases[] = {
        {"abc", 18, 12},      // 3 x 600 / 1000 x 10
        {"ab\ncdef", 24, 24}, // the longer line
        {"a\r\nb", 6, 36},    // CR and LF each end a line
        {"", 0, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Rect box = FreeText::MeasureText(plx::UString(std::string(c.text)), font, 10, false);
        EXPECT_NEAR(c.width, box.x2, 1e-9);
        EXPECT_NEAR(c.height, box.y2, 1e-9);
    }
}

TEST_F(FreeTextTest, ChangeRectCarriesTheCallout) {
    plx::test::AnnotDoc doc;
    // Border 2: the old box inside it is (1, 1, 101, 51), the new (1, 1, 201, 101).
    FreeText text(doc.Dict("<< /Subtype /FreeText /Rect [0 0 102 52] /Border [0 0 2] "
                           "/CL [11 11 21 21 31 31] /IT /FreeTextCallout >>"));
    // Each callout point keeps its relative place in the box inside the border. That box doubles
    // both ways, 100 x 50 to 200 x 100, so 11 lies 10 from the corner, moves to 20, and ends at 1
    // + 20 = 21.
    text.ChangeRectImpl(Rect(0, 0, 202, 102));
    EXPECT_EQ("[21 21 41 41 61 61]", Entry(text.GetSDFObj(), "CL"));
    EXPECT_EQ("[0 0 202 102]", Entry(text.GetSDFObj(), "Rect"));
    // A new rectangle no wider than the border loses it.
    FreeText thin(doc.Dict("<< /Subtype /FreeText /Rect [0 0 102 52] /Border [0 0 2] >>"));
    // The new width of 2 equals the border width, which is already enough to drop it.
    thin.ChangeRectImpl(Rect(0, 0, 2, 52));
    EXPECT_EQ("[0 0 0]", Entry(thin.GetSDFObj(), "Border"));
    EXPECT_EQ("none", Entry(thin.GetSDFObj(), "CL"));
}

} // namespace
