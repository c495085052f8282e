#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "PDF/Annot.h"
#include "PDF/Annots/AnnotDoc.h"
#include "PDF/Annots/TextMarkups.h"
#include "SDF/Objects/Obj.h"
#include "Support/Raises.h"

namespace {

using plx::PDF::Annot;
using plx::test::AppearanceText;
using plx::test::Entry;

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(TextMarkupAppearanceTest, UnderlineStrokesTheBottomEdge) {
    plx::test::AnnotDoc doc;
    const int plain = doc.Add("<< /Subtype /Underline /Rect [0 0 100 10] >>");
    doc.Open();
    Annot annot(doc.Obj(plain));
    annot.RefreshAppearance();
    EXPECT_EQ("0 0 0 1 K\n0 0 m\n100 0 l\nS\n", AppearanceText(annot));
    // The rectangle grows to the stroke's box (half its width around the line), and the
    // form's box is the grown rectangle, so that no part of the line is cut off.
    EXPECT_EQ("[-0.5 -0.5 100.5 10]", Entry(annot.GetSDFObj(), "Rect"));
    EXPECT_EQ("[-0.5 -0.5 100.5 10]", Entry(annot.GetAppearance(), "BBox"));
}

TEST(TextMarkupAppearanceTest, HighlightFillsInYellowWithMultiply) {
    plx::test::AnnotDoc doc;
    const int plain = doc.Add("<< /Subtype /Highlight /Rect [0 0 100 10] /CA 0.5 >>");
    const int colored = doc.Add("<< /Subtype /Highlight /Rect [0 0 100 10] /C [0 1 0] "
                                "/QuadPoints [0 10 50 10 0 0 50 0 60 10 90 10 60 0 90 0] >>");
    doc.Open();
    Annot a(doc.Obj(plain)), b(doc.Obj(colored));
    a.RefreshAppearance();
    b.RefreshAppearance();
    const std::string text = AppearanceText(a);
    EXPECT_EQ("/G0 gs\n1 1 0 rg\n0 0 m\n0 0 l\n100 0 l\n100 10 l\n0 10 l\nh\nf\n", text);
    plx::SDF::Obj* gs =
        a.GetAppearance()->FindObj(plx::SDF::e_Resources)->FindObj(plx::SDF::Name("ExtGState"));
    const std::string state = plx::test::WriteToString(*gs->DictBegin().Value()->Resolve());
    EXPECT_NE(std::string::npos, state.find("/BM/Multiply")) << state;
    EXPECT_NE(std::string::npos, state.find("/CA 0.5")) << state;
    EXPECT_NE(std::string::npos, state.find("/ca 0.5")) << state;
    const std::string two = AppearanceText(b);
    EXPECT_EQ(2u, Count(two, "\nf\n"));
    EXPECT_NE(std::string::npos, two.find("0 1 0 rg")) << two;
    EXPECT_NE(std::string::npos, two.find("60 0 m\n60 0 l\n90 0 l\n90 10 l\n60 10 l\nh\nf\n"))
        << two;
}

TEST(TextMarkupAppearanceTest, SquigglyArches) {
    plx::test::AnnotDoc doc;
    const int long_quad = doc.Add("<< /Subtype /Squiggly /Rect [0 0 100 10] >>");
    const int short_quad = doc.Add("<< /Subtype /Squiggly /Rect [0 0 3 10] >>");
    // No height: the arches would have no length; a straight line is drawn and it ends.
    const int flat = doc.Add("<< /Subtype /Squiggly /Rect [0 5 100 5] >>");
    // A very long, very thin line of text: the arches are bounded.
    const int thin = doc.Add(
        "<< /Subtype /Squiggly /Rect [0 0 1000000 1] /QuadPoints [0 0.000001 1000000 0.000001 0 0 "
        "1000000 0] >>");
    doc.Open();
    Annot a(doc.Obj(long_quad)), b(doc.Obj(short_quad)), c(doc.Obj(flat)), d(doc.Obj(thin));
    for (Annot* annot : {&a, &b, &c, &d}) annot->RefreshAppearance();
    // n = ceil(100 / (10 / 5)) = 50 arches of length 2.
    EXPECT_EQ(50u, Count(AppearanceText(a), " c\n"));
    // n = ceil(3 / 2) = 2 arches of length 1.5; the first bulges below the baseline with
    // control points at a quarter turn of 3.1415926 from each end, 0.75 away.
    const std::string two = AppearanceText(b);
    EXPECT_EQ(2u, Count(two, " c\n"));
    EXPECT_NE(std::string::npos, two.find("0 0 m\n0.53033 -0.53033 0.96967 -0.53033 1.5 0 c\n"))
        << two;
    EXPECT_NE(std::string::npos, two.find("2.03033 0.53033 2.46967 0.53033 3 0 c\n")) << two;
    // The rectangle grows to the wave below the baseline.
    EXPECT_LT(b.GetRect().y1, 0);
    EXPECT_EQ("0 0 0 1 K\n0 5 m\n100 5 l\nS\n", AppearanceText(c));
    EXPECT_EQ(10000u, Count(AppearanceText(d), " c\n"));
}

TEST(TextMarkupAppearanceTest, StrikeOutThroughTheMiddleInEitherOrder) {
    plx::test::AnnotDoc doc;
    const int upper_first =
        doc.Add("<< /Subtype /StrikeOut /Rect [0 0 100 10] /QuadPoints [0 10 100 10 0 0 100 0] >>");
    const int ccw =
        doc.Add("<< /Subtype /StrikeOut /Rect [0 0 100 10] /QuadPoints [0 0 100 0 100 10 0 10] >>");
    doc.Open();
    Annot a(doc.Obj(upper_first)), b(doc.Obj(ccw));
    a.RefreshAppearance();
    b.RefreshAppearance();
    EXPECT_EQ("0 0 0 1 K\n0 5 m\n100 5 l\nS\n", AppearanceText(a));
    EXPECT_EQ(AppearanceText(a), AppearanceText(b));
    // Regenerating rewrites the same stream object.
    plx::SDF::Obj* stream = a.GetAppearance();
    a.RefreshAppearance();
    EXPECT_EQ(stream, a.GetAppearance());
}

TEST(TextMarkupAppearanceTest, StrokeStateFromBorderColorAndOpacity) {
    plx::test::AnnotDoc doc;
    const int styled = doc.Add("<< /Subtype /Underline /Rect [0 0 100 10] /C [0.5] /CA 0.25 "
                               "/BS << /W 2 /D [3 1] >> >>");
    doc.Open();
    Annot annot(doc.Obj(styled));
    annot.RefreshAppearance();
    EXPECT_EQ("/G0 gs\n0.5 SCN\n2 w\n[3 1 ] 0 d\n0 0 m\n100 0 l\nS\n", AppearanceText(annot));
    // The 2-wide line reaches one unit around its ends and below the rectangle, which grows
    // to it.
    EXPECT_EQ("[-1 -1 101 10]", Entry(annot.GetSDFObj(), "Rect"));
}

TEST(TextMarkupAppearanceTest, InvalidHandles) {
    EXPECT_RAISES_IN(plx::PDF::Annots::Highlight(nullptr).RefreshAppearanceImpl(),
                     "this->IsValid()", "Operation on invalid object",
                     "plx::PDF::Annots::Highlight::RefreshAppearanceImpl");
    EXPECT_RAISES_IN(plx::PDF::Annots::Squiggly(nullptr).RefreshAppearanceImpl(), "this->IsValid()",
                     "Operation on invalid object",
                     "plx::PDF::Annots::Squiggly::RefreshAppearanceImpl");
    plx::PDF::Annots::StrikeOut(nullptr).RefreshAppearanceImpl(); // returns silently
}

} // namespace
