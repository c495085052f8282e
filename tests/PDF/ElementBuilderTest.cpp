/*
 * Checks the elements that an ElementBuilder makes: text runs and their bytes, group nesting,
 * rectangles, ellipses and arcs. The fixture adds a simple and a composite font before the
 * document opens, and the tests pass them to the builder. The builder carries state from one call
 * to the next, such as the text position and the graphics state, so the order of the calls in a
 * test matters. The arc conversion is also tested by itself, without a document.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Common/UString.h"
#include "PDF/Content/EllipticalArc.h"
#include "PDF/WriterTesting.h"
#include "Support/Raises.h"

namespace {

using plx::PDF::Element;
using plx::PDF::ElementBuilder;

// Copies the run's bytes, so that the result no longer depends on the element, which the builder
// may use again.
std::vector<uint8_t> ElementBytes(const Element& el) {
    return std::vector<uint8_t>(el.GetTextData(), el.GetTextData() + el.GetTextDataSize());
}

class ElementBuilderTest : public plx::test::WriterTest {
protected:
    // Keeps the object numbers of the fonts, from which FontAt gets the font in each test. Both
    // are added before OpenDoc.
    void SetUp() override {
        m_helvetica = m_doc.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        m_wide = AddCompositeFont();
        OpenDoc();
    }
    int m_helvetica = 0, m_wide = 0;
};

TEST_F(ElementBuilderTest, UnicodeRunsTakeTwoBytesPerUnitAndSimpleFontsTheLowByte) {
    // The second unit does not fit in one byte: the composite font keeps it as 20 AC, the simple
    // font keeps only AC.
    const char16_t units[] = {0x0041, 0x20AC};
    Element* wide = m_builder.CreateUnicodeTextRun(units, 2, FontAt(m_wide), 10);
    EXPECT_EQ((std::vector<uint8_t>{0x00, 0x41, 0x20, 0xAC}), ElementBytes(*wide));

    const plx::UString text(units, 2);
    m_builder.CreateTextBegin(FontAt(m_helvetica), 12);
    Element* simple = m_builder.CreateTextRun(text, FontAt(m_helvetica));
    EXPECT_EQ((std::vector<uint8_t>{0x41, 0xAC}), ElementBytes(*simple));
    // A composite font gets the units whole, in the font already set.
    m_builder.CreateTextBegin(FontAt(m_wide), 10);
    Element* composite = m_builder.CreateTextRun(text, FontAt(m_wide));
    EXPECT_EQ((std::vector<uint8_t>{0x00, 0x41, 0x20, 0xAC}), ElementBytes(*composite));

    // A default-constructed Font has no implementation behind it, so the question whether it is
    // simple raises before any bytes are made.
    EXPECT_RAISES_IN(m_builder.CreateTextRun(text, plx::PDF::Font()), "mp_impl", "Bad font",
                     "plx::PDF::Font::IsSimple");
}

// A text string replaces the run's bytes by two bytes a UTF-16 unit, high byte first,
// whatever the font: a simple font's run gets them too.
TEST_F(ElementBuilderTest, TextStringGivesTwoBytesPerUnitHighFirst) {
    m_builder.CreateTextBegin(FontAt(m_helvetica), 12);
    Element* run = Run("xyz");
    const char16_t units[] = {u'A', u'B', 0x20AC};
    // Only the first two of the three units are taken here; the next call takes all three and
    // replaces the bytes instead of adding to them.
    run->SetTextString(plx::UString(units, 2));
    EXPECT_EQ((std::vector<uint8_t>{0x00, 0x41, 0x00, 0x42}), ElementBytes(*run));
    run->SetTextString(plx::UString(units, 3));
    EXPECT_EQ((std::vector<uint8_t>{0x00, 0x41, 0x00, 0x42, 0x20, 0xAC}), ElementBytes(*run));
    run->SetTextString(plx::UString());
    EXPECT_EQ(0u, run->GetTextDataSize());
}

TEST_F(ElementBuilderTest, RunsContinueWhereThePreviousEndedUntilTheNextTextObject) {
    m_builder.CreateTextBegin(FontAt(m_helvetica), 10);
    Element* first = Run("AB");
    ASSERT_EQ(Element::e_text, first->GetType());
    double x0, y0, x1, y1;
    // The end point is copied out now, because the next run may be built in the same element.
    first->GetTextEndPoint(x1, y1);
    EXPECT_GT(x1, 0);
    Element* second = Run("C");
    second->GetTextStartPoint(x0, y0);
    EXPECT_EQ(x1, x0);
    EXPECT_EQ(y1, y0);
    m_builder.CreateTextEnd();
    Element* begin = m_builder.CreateTextBegin();
    EXPECT_EQ(Element::e_text_begin, begin->GetType());
    // A new text object starts again at the origin. The font is still known although this
    // CreateTextBegin names none.
    Run("D")->GetTextStartPoint(x0, y0);
    EXPECT_EQ(0, x0);
    EXPECT_EQ(0, y0);
}

TEST_F(ElementBuilderTest, RunWithoutFontAndUnmatchedGroupEndAreNotReady) {
    ElementBuilder fresh;
    // No text begin and no font came before, so the builder answers an element of type e_null, not
    // a null pointer, and is not ready.
    Element* run = fresh.CreateTextRun(reinterpret_cast<const uint8_t*>("A"), 1);
    EXPECT_EQ(Element::e_null, run->GetType());
    EXPECT_FALSE(fresh.GetElement().ElementReady());
    Element* end = fresh.CreateGroupEnd();
    EXPECT_EQ(Element::e_null, end->GetType());
    EXPECT_FALSE(fresh.GetElement().ElementReady());

    // Groups nest: a state set inside is gone after the matching end.
    fresh.CreateGroupBegin();
    fresh.GetElement().GetGState()->SetLineWidth(7);
    EXPECT_EQ(Element::e_group_end, fresh.CreateGroupEnd()->GetType());
    // The width is back at 1, the value from before the group, so the 7 went with the inner state.
    EXPECT_EQ(1, fresh.GetElement().GetGState()->GetLineWidth());
}

TEST_F(ElementBuilderTest, RectangleIsOneReadySegment) {
    Element* rect = m_builder.CreateRect(1, 2, 3, 4);
    ASSERT_EQ(Element::e_path, rect->GetType());
    EXPECT_TRUE(m_builder.GetElement().ElementReady());
    // A rectangle is held as the single segment type 5 with four numbers, the corner, width and
    // height as given, and not as four lines.
    EXPECT_EQ((std::vector<uint8_t>{5}),
              std::vector<uint8_t>(rect->GetPathTypes(),
                                   rect->GetPathTypes() + rect->GetPathTypesCount()));
    EXPECT_EQ((std::vector<double>{1, 2, 3, 4}),
              std::vector<double>(rect->GetPathPoints(),
                                  rect->GetPathPoints() + rect->GetPathPointCount()));
}

TEST(EllipticalArcTest, SegmentCountFollowsTheExtent) {
    struct Case {
        double extent;
        size_t segments;
        double end_degrees; // where the arc ends on the unit circle
    };
    // Each segment covers about a quarter turn at most: 90.5 degrees still fits in one, 91 needs
    // two. Extents beyond a full turn stop at 360 degrees either way, so 720 gives 4 segments, not
    // 8.
    const Case cases[] = {
        {0, 0, 0},     {90, 1, 90},   {90.5, 1, 90.5}, {91, 2, 91},
        {360, 4, 360}, {720, 4, 360}, {-90, 1, -90},   {-720, 4, -360},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extent);
        std::vector<double> pts;
        // The box from (-1, -1), 2 wide and 2 high, holds the unit circle, so the expected end
        // points are plain cosines and sines.
        plx::PDF::EllipticalArcToBezier(-1, -1, 2, 2, 0, c.extent, pts);
        if (c.segments == 0) {
            EXPECT_TRUE(pts.empty());
            continue;
        }
        // One start point, then three points a curve, two numbers a point: 2 segments give 2 * (1
        // + 6) = 14 numbers.
        ASSERT_EQ(2 * (1 + 3 * c.segments), pts.size());
        EXPECT_NEAR(1, pts[0], 1e-12);
        EXPECT_NEAR(0, pts[1], 1e-12);
        const double end = c.end_degrees * 0.017453292519943295;
        EXPECT_NEAR(std::cos(end), pts[pts.size() - 2], 1e-12);
        EXPECT_NEAR(std::sin(end), pts[pts.size() - 1], 1e-12);
    }
    // 91 degrees: a quarter turn, then one degree.
    std::vector<double> pts;
    plx::PDF::EllipticalArcToBezier(-1, -1, 2, 2, 0, 91, pts);
    // Indices 6 and 7 are the fourth point, where the first curve ends: (0, 1), a full quarter
    // turn, so the arc is not split into two equal halves.
    EXPECT_NEAR(0, pts[6], 1e-12);
    EXPECT_NEAR(1, pts[7], 1e-12);
    // A clockwise quarter: the first control point lies below the start.
    plx::PDF::EllipticalArcToBezier(-1, -1, 2, 2, 0, -90, pts);
    // The vector still held the 91-degree arc, whose first control point lies above the start, so
    // this also needs the call to replace the old points.
    EXPECT_LT(pts[3], 0);
}

TEST_F(ElementBuilderTest, EllipseIsFourCurvesAndAClose) {
    m_builder.PathBegin();
    m_builder.CreateEllipse(0, 0, 10, 5);
    m_builder.PathEnd();
    Element& el = m_builder.GetElement();
    ASSERT_EQ(Element::e_path, el.GetType());
    EXPECT_EQ((std::vector<uint8_t>{1, 3, 3, 3, 3, 6}),
              std::vector<uint8_t>(el.GetPathTypes(), el.GetPathTypes() + el.GetPathTypesCount()));
    const double* p = el.GetPathPoints();
    // The start and the first curve: control points stand at 0.55228475 of each radius, 5 *
    // 0.55228475 = 2.7614237 up and 10 * 0.55228475 = 5.5228475 across.
    const double expected[] = {10, 0, 10, 2.7614237, 5.5228475, 5, 0, 5};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(expected[i], p[i], 1e-6) << i;

    // An arc joins the path by a line from the current point; extent 0 adds nothing.
    m_builder.PathBegin();
    m_builder.GetElement().MoveTo(50, 50);
    m_builder.PathArcTo(0, 0, 20, 20, 0, 0);
    m_builder.PathArcTo(0, 0, 20, 20, 0, 180);
    m_builder.PathEnd();
    // The reference taken before still shows the builder's element, which now holds the second
    // path: the move, the joining line and two quarter curves.
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 3}),
              std::vector<uint8_t>(el.GetPathTypes(), el.GetPathTypes() + el.GetPathTypesCount()));
    // The joining line ends where the arc starts, at angle 0 of the circle around (10, 10) with
    // radius 10, which is (20, 10).
    EXPECT_NEAR(20, el.GetPathPoints()[2], 1e-12);
    EXPECT_NEAR(10, el.GetPathPoints()[3], 1e-12);
}

} // namespace
