/*
 * Tests the appearance of square and circle annotations: the position of the shape, its painting
 * operator, its graphics state and the stream it is written to. Most tests build an annotation
 * from PDF source text, refresh it once and compare the path operators with their numbers. Border
 * width, RD and Rect together decide where the shape lies, so many cases set the width to 0 to
 * keep the shape equal to Rect.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PDF/Annots/AnnotDoc.h"
#include "PDF/Annots/Shapes.h"
#include "PDF/Annots/ContentOps.h"

namespace {

using plx::PDF::Annots::Circle;
using plx::PDF::Annots::Square;
using plx::test::AppearancePathOps;
using plx::test::Entry;
using plx::test::ExpectOps;

TEST(ShapesTest, SquareIsInsetByHalfTheBorderOrGrowsTheSmallRectangle) {
    struct Case {
        const char* entries;
        std::vector<double> re;
        const char* rect_after;
    };
    const Case cases[] = {
        {"/Rect [0 0 100 50] /BS << /W 2 >>", {1, 1, 98, 48}, "[0 0 100 50]"},
        // Not wider than the border: the shape stays, Rect grows by half the border.
        {"/Rect [0 0 2 50] /BS << /W 2 >>", {0, 0, 2, 50}, "[-1 -1 3 51]"},
        // RD leaves room for the border already, whatever its width.
        {"/Rect [0 0 100 50] /RD [5 5 5 5] /BS << /W 2 >>", {5, 5, 90, 40}, "[0 0 100 50]"},
        {"/Rect [0 0 100 50] /RD [5 5 5 5] /BS << /W 9 >>", {5, 5, 90, 40}, "[0 0 100 50]"},
        {"/Rect [0 50 100 0] /Border [0 0 4]", {2, 2, 96, 46}, "[0 50 100 0]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        plx::test::AnnotDoc doc;
        const Square square = plx::test::RefreshedAnnot<Square>(
            doc, std::string("<< /Subtype /Square /C [1 0 0] ") + c.entries + " >>");
        // A border of 2 moves the shape in by 1 on each side, so 100 by 50 becomes 98 by 48. In
        // the last case the shape is computed from ordered corners, while the stored Rect keeps
        // its swapped ones.
        ExpectOps({{"re", c.re}, {"h", {}}, {"S", {}}}, AppearancePathOps(square));
        EXPECT_EQ(c.rect_after, Entry(square.GetSDFObj(), "Rect"));
        EXPECT_EQ("/Form", Entry(square.GetAppearance(), "Subtype"));
    }
}

TEST(ShapesTest, PaintFollowsCAndIC) {
    struct Case {
        const char* colours;
        const char* paint;
    };
    const Case cases[] = {
        {"/C [0 0 1]", "S"},
        {"/IC [0.5]", "f"},
        {"/C [0 0 1] /IC [0 1 0]", "B"},
        {"", "n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colours);
        plx::test::AnnotDoc doc;
        const Square square = plx::test::RefreshedAnnot<Square>(
            doc, std::string("<< /Subtype /Square /Rect [0 0 10 10] /BS << /W 0 >> ") + c.colours +
                     " >>");
        // C alone strokes, IC alone fills and both together do both. With neither, the path is
        // still written but ended with n, which paints nothing. C strokes even at a border width
        // of 0.
        ExpectOps({{"re", {0, 0, 10, 10}}, {"h", {}}, {c.paint, {}}}, AppearancePathOps(square));
    }
}

TEST(ShapesTest, StateCarriesBorderColoursAndOpacity) {
    plx::test::AnnotDoc doc;
    const Square square = plx::test::RefreshedAnnot<Square>(
        doc, "<< /Subtype /Square /Rect [0 0 100 50] /C [0 0 1] /IC [0.5] /CA 0.5 "
             "/BS << /W 3 /D [4 2] >> >>");
    const std::string text = plx::test::AppearanceText(square);
    // Only the presence of each operator is checked, not its order. The space in "[4 2 ]" belongs
    // to the written form and has to match.
    for (const char* op : {"3 w", "[4 2 ] 0 d", "0.5 scn", "0 0 1 RG", "/G0 gs"}) {
        SCOPED_TRACE(op);
        EXPECT_NE(std::string::npos, text.find(op)) << text;
    }
}

TEST(ShapesTest, CircleIsTheEllipseInscribedInTheShapeRectangle) {
    plx::test::AnnotDoc doc;
    const Circle circle = plx::test::RefreshedAnnot<Circle>(
        doc, "<< /Subtype /Circle /Rect [0 0 100 50] /C [0] /BS << /W 0 >> >>");
    const double kx = 50 * 0.5522847, ky = 25 * 0.5522847;
    // The path starts at the right end and goes counter-clockwise in four curves. Their control
    // points lie 0.5522847 of each half axis from the curve's ends: 27.6 across and 13.8 up. The
    // line to the starting point has no length but is part of the expected output.
    ExpectOps({{"m", {100, 25}},
               {"l", {100, 25}},
               {"c", {100, 25 + ky, 50 + kx, 50, 50, 50}},
               {"c", {50 - kx, 50, 0, 25 + ky, 0, 25}},
               {"c", {0, 25 - ky, 50 - kx, 0, 50, 0}},
               {"c", {50 + kx, 0, 100, 25 - ky, 100, 25}},
               {"h", {}},
               {"S", {}}},
              AppearancePathOps(circle), 1e-3);
    EXPECT_EQ("[0 0 100 50]", Entry(circle.GetAppearance(), "BBox"));
}

TEST(ShapesTest, ExistingAppearanceStreamIsRewrittenInPlace) {
    plx::test::AnnotDoc doc;
    const int stream = doc.AddStream("", "0 0 m 5 5 l S");
    const int n = doc.Add("<< /Subtype /Square /Rect [0 0 10 10] /C [0] /BS << /W 0 >> /AP << /N " +
                          std::to_string(stream) + " 0 R >> >>");
    doc.Open();
    Square square(doc.Obj(n));
    square.RefreshAppearanceImpl();
    // The object number stays the same while the content is replaced, so other references to this
    // stream see the new drawing. Polygons get a new stream instead.
    EXPECT_EQ(doc.Obj(stream)->GetObjNum(), square.GetAppearance()->GetObjNum());
    ExpectOps({{"re", {0, 0, 10, 10}}, {"h", {}}, {"S", {}}}, AppearancePathOps(square));
}

TEST(ShapesTest, InvalidAnnotationIsLeftAlone) {
    Square square(nullptr);
    Circle circle(nullptr);
    // On a null handle these two return without raising an error, and the handle stays invalid.
    EXPECT_NO_THROW(square.RefreshAppearanceImpl());
    EXPECT_NO_THROW(circle.RefreshAppearanceImpl());
    EXPECT_FALSE(square.IsValid());
    EXPECT_FALSE(circle.IsValid());
}

} // namespace
