/*
 * Tests rubber stamps refreshed through the general Annot handle rather than through their own
 * class. Each test adds its objects, opens the document, refreshes the annotation and searches the
 * content stream for pieces of text; only the rotation test parses numbers. The words on the stamp
 * follow from Name, and a stamp without one reads DRAFT.
 */
#include "PDF/Annots/RubberStamp.h"

#include <gtest/gtest.h>

#include <string>

#include "PDF/Annot.h"
#include "PDF/Annots/AnnotDoc.h"
#include "SDF/Objects/Obj.h"

namespace {

using plx::PDF::Annot;
using plx::test::AppearanceText;
using plx::test::Entry;

using RubberStampTest = plx::test::AnnotLibraryTest;

bool Has(const std::string& content, const std::string& what) {
    return content.find(what) != std::string::npos;
}

TEST_F(RubberStampTest, DraftInRedOnPinkGrowsTheRectangle) {
    plx::test::AnnotDoc doc;
    const int num = doc.Add("<< /Subtype /Stamp /Rect [0 0 10 10] >>");
    doc.Open();
    Annot annot(doc.Obj(num));
    annot.RefreshAppearance();
    // 15 high at least, and 5 wide for each of the 5 letters.
    EXPECT_EQ("[0 0 25 15]", Entry(annot.GetSDFObj(), "Rect"));
    EXPECT_EQ("[0 0 25 15]", Entry(annot.GetAppearance(), "BBox"));
    const std::string content = AppearanceText(annot);
    EXPECT_TRUE(Has(content, "(DRAFT) Tj")) << content;
    EXPECT_TRUE(Has(content, "1 0 0 scn\n")) << content;
    EXPECT_TRUE(Has(content, "1 0.588235 0.705882 rg\n")) << content;
    // The box: inset by 0.5, corners of radius 1.5 (a tenth of the height).
    EXPECT_TRUE(Has(content, "2 0.5 m\n23 0.5 l\n")) << content;
}

TEST_F(RubberStampTest, UnknownNameKeepsItsAppearanceOrDrawsItsName) {
    plx::test::AnnotDoc doc;
    const int old = doc.AddStream("", "q Q");
    const int with_ap = doc.Add("<< /Subtype /Stamp /Rect [0 0 100 30] /Name /SignHere "
                                "/AP << /N << /A " + std::to_string(old) + " 0 R >> >> >>");
    const int without = doc.Add("<< /Subtype /Stamp /Rect [0 0 100 30] /Name /SignHere >>");
    doc.Open();
    Annot kept(doc.Obj(with_ap));
    kept.RefreshAppearance();
    // N held a dictionary of states before the refresh; afterwards it is a single reference.
    EXPECT_EQ("<</N 5 0 R>>", Entry(kept.GetSDFObj(), "AP"));
    Annot drawn(doc.Obj(without));
    drawn.RefreshAppearance();
    const std::string content = AppearanceText(drawn);
    // A name without a drawing of its own is split before its inner capital and set in capitals,
    // so SignHere reads SIGN HERE.
    EXPECT_TRUE(Has(content, "(SIGN HERE) Tj")) << content;
    EXPECT_TRUE(Has(content, "0.15 0.5 0 scn\n")) << content;
}

TEST_F(RubberStampTest, RotationIsTakenModuloAFullTurn) {
    plx::test::AnnotDoc doc;
    const int num = doc.Add("<< /Subtype /Stamp /Rect [0 0 30 100] /Rotate 450 /Name /Final >>");
    doc.Open();
    Annot annot(doc.Obj(num));
    annot.RefreshAppearance();
    const std::string content = AppearanceText(annot);
    const size_t tm = content.find(" Tm");
    ASSERT_NE(std::string::npos, tm) << content;
    // Takes the text between the last line break before Tm and Tm itself. On the first line rfind
    // gives npos, and the unsigned sums still work out: npos + 1 wraps to 0 and tm - npos - 1 to
    // tm.
    const std::string line =
        content.substr(content.rfind('\n', tm) + 1, tm - content.rfind('\n', tm) - 1);
    double a, b, c, d;
    ASSERT_EQ(4, std::sscanf(line.c_str(), "%lf %lf %lf %lf", &a, &b, &c, &d)) << line;
    // 450 - 360 leaves 90 degrees, and cos, sin, -sin, cos of that is 0, 1, -1, 0. The tolerance
    // allows for a cosine that is not exactly 0.
    EXPECT_NEAR(0, a, 1e-9);
    EXPECT_NEAR(1, b, 1e-9);
    EXPECT_NEAR(-1, c, 1e-9);
    EXPECT_NEAR(0, d, 1e-9);
}

} // namespace
