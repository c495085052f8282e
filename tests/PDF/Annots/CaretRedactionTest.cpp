/*
 * Builds caret and redaction annotations from PDF text, refreshes them, and checks both the drawn
 * path and the dictionary entries that the refresh rewrites or leaves alone. RefreshedAnnot does
 * the setup, and AppearancePathOps turns the appearance into a list of path operators that the
 * tests index by position. Extent then gives the bounds of a stretch of that list. Colours and
 * opacities are not path operators, so they are looked up in the appearance text and in its
 * graphics states.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "PDF/Annots/AnnotDoc.h"
#include "PDF/Annots/Caret.h"
#include "PDF/Annots/ContentOps.h"
#include "PDF/Annots/Redaction.h"
#include "SDF/Objects/Obj.h"

namespace {

using plx::PDF::Annots::Caret;
using plx::PDF::Annots::Redaction;
using plx::test::AppearancePathOps;
using plx::test::ContentOp;
using plx::test::Entry;
using plx::test::ExpectOps;

// The end points of the path operators up to the first paint, and their x and y ranges.
struct PathExtent {
    // Starts inside out, so the first point replaces all four values; a range without points stays
    // that way.
    double x1 = 1e9, y1 = 1e9, x2 = -1e9, y2 = -1e9;
};
PathExtent Extent(const std::vector<ContentOp>& ops, size_t from, size_t to) {
    PathExtent e;
    for (size_t i = from; i < to; ++i) {
        const auto& n = ops[i].nums;
        // Numbers are read as x y pairs, so a curve adds its two control points as well as its
        // end. Operators without numbers add nothing. An re in the range would have its width and
        // height taken for a point.
        for (size_t k = 0; k + 1 < n.size(); k += 2) {
            e.x1 = std::min(e.x1, n[k]);
            e.x2 = std::max(e.x2, n[k]);
            e.y1 = std::min(e.y1, n[k + 1]);
            e.y2 = std::max(e.y2, n[k + 1]);
        }
    }
    return e;
}

// The number under `key` in the appearance's graphics-state parameters, or -1.
double ExtGStateNumber(const plx::PDF::Annot& annot, plx::SDF::PredefinedName key) {
    const plx::SDF::Obj* res = annot.GetAppearance()->FindObj(plx::SDF::e_Resources);
    const plx::SDF::Obj* states = res ? res->FindObj(plx::SDF::e_ExtGState) : nullptr;
    if (!states) return -1;
    // The first state holding the key wins. States may be indirect references, hence Resolve.
    // Opacities run from 0 to 1, so -1 cannot be mistaken for one.
    for (auto it = states->DictBegin(); it != states->DictEnd(); ++it)
        if (const plx::SDF::Obj* v = it.Value()->Resolve()->FindObj(key)) return v->GetNumber();
    return -1;
}

TEST(CaretTest, SmallRectangleGrowsAndTheCaretFillsTheContentRectangle) {
    plx::test::AnnotDoc doc;
    const Caret caret = plx::test::RefreshedAnnot<Caret>(
        doc, "<< /Subtype /Caret /Rect [100 100 101 110] /C [0 0 1] /RD [3 3 3 3] >>");
    // Each side moves out by 2, and the old RD of 3 is replaced by 0.5. Rect less RD gives the
    // content rectangle, 98.5 to 102.5 across and 98.5 to 111.5 up, whose top middle is (100.5,
    // 111.5).
    EXPECT_EQ("[98 98 103 112]", Entry(caret.GetSDFObj(), "Rect"));
    EXPECT_EQ("[0.5 0.5 0.5 0.5]", Entry(caret.GetSDFObj(), "RD"));
    const auto ops = AppearancePathOps(caret);
    // Move, line to the first arc, a quarter curve up to the top middle, line to the second
    // arc, a quarter curve down to the lower right corner, back to the start.
    ASSERT_EQ(8u, ops.size());
    ExpectOps({{"m", {98.5, 98.5}}, {"l", {98.5, 98.5}}}, {ops[0], ops[1]});
    ASSERT_EQ("c", ops[2].op);
    // The control points are copied from the actual operator and so match themselves; only the
    // curve's end point is tested here. The extent check below bounds the control points on the
    // left, right and top.
    ExpectOps(
        {{"c", {ops[2].nums[0], ops[2].nums[1], ops[2].nums[2], ops[2].nums[3], 100.5, 111.5}},
         {"l", {100.5, 111.5}}},
        {ops[2], ops[3]});
    ASSERT_EQ("c", ops[4].op);
    ExpectOps({{"c", {ops[4].nums[0], ops[4].nums[1], ops[4].nums[2], ops[4].nums[3], 102.5, 98.5}},
               {"l", {98.5, 98.5}},
               {"h", {}},
               {"B", {}}},
              {ops[4], ops[5], ops[6], ops[7]});
    const PathExtent e = Extent(ops, 0, ops.size());
    EXPECT_NEAR(98.5, e.x1, 1e-9);
    EXPECT_NEAR(102.5, e.x2, 1e-9);
    EXPECT_NEAR(111.5, e.y2, 1e-9);
    EXPECT_EQ("None", caret.GetSymbol());
}

TEST(CaretTest, ParagraphSymbolAddsASignToTheRight) {
    plx::test::AnnotDoc doc;
    const Caret caret = plx::test::RefreshedAnnot<Caret>(
        doc, "<< /Subtype /Caret /Rect [0 0 20 20] /C [1 0 0] /Sy /P >>");
    EXPECT_EQ("P", caret.GetSymbol());
    // The rectangle gains 15 below and 10 on the right for the sign. RD grows by the same amounts,
    // so the caret keeps the area 0.5 to 19.5 both ways, inside the old rectangle.
    EXPECT_EQ("[0 -15 30 20]", Entry(caret.GetSDFObj(), "Rect"));
    EXPECT_EQ("[0.5 15.5 10.5 0.5]", Entry(caret.GetSDFObj(), "RD"));
    const auto ops = AppearancePathOps(caret);
    // The caret, a stem, the second stem with the bar, a half-circle bowl.
    ASSERT_EQ(8u + 3 + 4 + 5, ops.size());
    ExpectOps({{"m", {29, -15}},
               {"l", {29, 0}},
               {"S", {}},
               {"m", {30, 0}},
               {"l", {26, 0}},
               {"l", {26, -15}},
               {"S", {}},
               {"m", {26, 0}},
               {"l", {25.5, 0.5}}},
              {ops.begin() + 8, ops.begin() + 17});
    EXPECT_EQ("f", ops.back().op);
    // The bowl bulges left from the stem at x = 26 to 22.5 and tops out at 0.5.
    const PathExtent bowl = Extent(ops, 15, ops.size());
    EXPECT_NEAR(22.5, bowl.x1, 1e-9);
    EXPECT_NEAR(0.5, bowl.y2, 1e-9);
    // The whole sign reaches x = 30 and y = -15, the right and bottom edges of the grown Rect.
    const PathExtent sign = Extent(ops, 8, ops.size());
    EXPECT_NEAR(30, sign.x2, 1e-9);
    EXPECT_NEAR(-15, sign.y1, 1e-9);
}

TEST(RedactionTest, FrameInsideTheRectangleOverTranslucentBlack) {
    struct Case {
        const char* entries;
        const char* stroke;
        double fill_opacity, stroke_opacity; // -1: not written (the default 1 holds)
    };
    // A CA of 1 acts like a missing one: the fill falls back to 0.5 and no stroke opacity is
    // written. A lower CA, here 0.3, is used for both.
    const Case cases[] = {
        {"", "1 0 0 RG", 0.5, -1},
        {"/C [0 0 1] /CA 1", "0 0 1 RG", 0.5, -1},
        {"/C [0.5] /CA 0.3", "0.5 0.5 0.5 RG", 0.3, 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        plx::test::AnnotDoc doc;
        const Redaction redact = plx::test::RefreshedAnnot<Redaction>(
            doc, std::string("<< /Subtype /Redact /Rect [0 0 100 50] ") + c.entries + " >>");
        // The frame is inset by 0.5 on each side, so 100 x 50 becomes 99 x 49.
        ExpectOps({{"re", {0.5, 0.5, 99, 49}}, {"h", {}}, {"B", {}}}, AppearancePathOps(redact));
        const std::string text = plx::test::AppearanceText(redact);
        EXPECT_NE(std::string::npos, text.find(c.stroke)) << text;
        EXPECT_NE(std::string::npos, text.find("0 0 0 rg")) << text;
        EXPECT_NEAR(c.fill_opacity, ExtGStateNumber(redact, plx::SDF::e_ca), 1e-6);
        EXPECT_NEAR(c.stroke_opacity, ExtGStateNumber(redact, plx::SDF::e_CA), 1e-6);
        // Unlike the caret, a redaction keeps its Rect and gets no RD.
        EXPECT_EQ("[0 0 100 50]", Entry(redact.GetSDFObj(), "Rect"));
        EXPECT_EQ("none", Entry(redact.GetSDFObj(), "RD"));
    }
}

} // namespace
