/*
 * Steps an element reader through small built documents and checks what happens when it enters
 * content held by other content: forms, pattern cells, soft mask groups, Type 3 glyphs and marked
 * content. A test adds objects to m_doc, passes page content and resources to the reader, moves
 * with NextElement to the element that owns the nested content, calls the matching Begin method,
 * reads on and closes the level with End. A null from Next means the end of the level being read,
 * so End must follow before the outer content continues.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PDF/Content/CharIterator.h"
#include "PDF/Content/ElementReaderImpl.h"
#include "PDF/ContentReading.h"
#include "PDF/Content/GState.h"
#include "PDF/OptionalContent/OCContext.h"
#include "PDF/Content/PatternColor.h"
#include "Support/Raises.h"

namespace {

using plx::Common::Matrix2D;
using plx::PDF::Element;

std::string Ref(int num) {
    return std::to_string(num) + " 0 R";
}

class NestedLevelsTest : public plx::test::ContentTest {};

TEST_F(NestedLevelsTest, FormLevelStartsFromItsMatrixAndResources) {
    // Next() is the number this form is about to get, so Next() + 1 names the image added right
    // after it. Adding another object between the two would break the reference.
    const int form = m_doc.AddStream("/Subtype /Form /BBox [0 0 10 10] /Matrix [2 0 0 2 10 10] "
                                     "/Resources << /XObject << /X " +
                                         std::to_string(m_doc.Next() + 1) + " 0 R >> >>",
                                     "0 0 m 1 1 l S /X Do");
    const int image =
        m_doc.AddStream("/Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8", "a");
    // The page has an /X of its own that points to 99. Finding the image below therefore shows
    // that names inside the form are looked up in the form's own /Resources.
    Read("/Fm Do 0 0 m S", "<< /XObject << /Fm " + Ref(form) + " /X 99 0 R >> >>");
    Element& fm = NextElement();
    ASSERT_EQ(Element::e_form, fm.GetType());
    m_reader.FormBegin();
    Element& path = NextElement();
    EXPECT_TRUE(path.GetCTM() == Matrix2D(2, 0, 0, 2, 10, 10));
    Element& img = NextElement();
    ASSERT_EQ(Element::e_image, img.GetType());
    EXPECT_TRUE(m_doc.Obj(image)->IsIdentical(img.GetXObject()));
    // Null marks the end of the form's content, not of the page. End answers false when it closes
    // the nested level and true when it closes the page, as the last line checks.
    EXPECT_EQ(nullptr, m_reader.Next());
    EXPECT_FALSE(m_reader.End());
    // Back on the page, after the Do.
    EXPECT_EQ(Element::e_path, NextElement().GetType());
    EXPECT_TRUE(m_reader.End());
}

TEST_F(NestedLevelsTest, EndBeforeTheFormsContentEndedResumesAfterTheDo) {
    const int form = m_doc.AddStream("/Subtype /Form", "0 0 m S 0 0 m S 0 0 m S");
    // The form holds three paths and one is read before End. The q after the Do gives the group
    // begin, so the two unread paths are skipped rather than delivered on the page.
    Read("/Fm Do q", "<< /XObject << /Fm " + Ref(form) + " >> >>");
    NextElement();
    m_reader.FormBegin();
    NextElement();
    EXPECT_FALSE(m_reader.End());
    EXPECT_EQ(Element::e_group_begin, NextElement().GetType());
}

TEST_F(NestedLevelsTest, FormThatDrawsItselfYieldsNoElementInside) {
    const int form = m_doc.AddStream("/Subtype /Form /Resources << /XObject << /Me " +
                                         std::to_string(m_doc.Next()) + " 0 R >> >>",
                                     "/Me Do 0 0 m S");
    ReadRecording("/Fm Do", "<< /XObject << /Fm " + Ref(form) + " >> >>");
    NextElement();
    m_reader.FormBegin();
    // The inner Do gives no form element. It is recorded as issue 12, and reading goes on to the
    // path after it.
    EXPECT_EQ((std::vector<Element::Type>{Element::e_path}), Types());
    EXPECT_TRUE(HasIssue(12));
}

TEST_F(NestedLevelsTest, FormsNestOnlyToTheLimit) {
    // Every form draws the next one; the chain is longer than the reader enters.
    const int count = plx::PDF::ElementReaderImpl::kMaxContentLevels + 5;
    const int first = AddFormChain(count);
    Read("/N Do", "<< /XObject << /N " + Ref(first) + " >> >>");
    int depth = 0;
    // One turn reads the form element of the current level and enters it. The loop leaves through
    // the exception; a null element would mean the chain ended too early.
    for (;;) {
        Element* el = m_reader.Next();
        ASSERT_NE(nullptr, el);
        try {
            m_reader.FormBegin();
        } catch (const plx::Common::Exception& e) {
            EXPECT_EQ("Too deeply nested content", e.GetMessage());
            break;
        }
        ++depth;
    }
    // The page takes one of the levels, which leaves kMaxContentLevels - 1 for forms.
    EXPECT_EQ(plx::PDF::ElementReaderImpl::kMaxContentLevels - 1, depth);
}

// Draws that a content read once makes are its operators, however many; copies drawn by
// copies multiply with every level of nesting, and are read only to their bound.
TEST_F(NestedLevelsTest, CopiesDrawnByCopiesAreReadToTheirBound) {
    const uint32_t bound = plx::PDF::ElementReaderImpl::kMaxRepeatedCopies;
    const int marker = m_doc.AddStream("/Subtype /Form", "0 0 m S");
    std::string draws;
    for (uint32_t i = 0; i < bound + 10; ++i) draws += "1 0 0 1 1 0 cm /M Do\n";
    const int layer = m_doc.AddStream(
        "/Subtype /Form /Resources << /XObject << /M " + Ref(marker) + " >> >>", draws);
    Read("/L Do /L Do", "<< /XObject << /L " + Ref(layer) + " >> >>");
    // Enters every form, as the text extractor does; counts the marker's paths.
    size_t paths = 0;
    // This is a std::function because the lambda calls itself by name. Next returns null at the
    // end of the innermost open level, so the recursive call comes back just when End is due for
    // the form entered here.
    const std::function<void()> walk = [&] {
        while (Element* el = m_reader.Next()) {
            if (el->GetType() == Element::e_path) ++paths;
            if (el->GetType() != Element::e_form) continue;
            m_reader.FormBegin();
            walk();
            m_reader.End();
        }
    };
    // With a bound of 100, say, the first /L would give 110 paths and the second 100, together 210
    // = 2 * 100 + 10.
    walk();
    // The first layer draws every marker; the second, a copy, only up to the bound.
    EXPECT_EQ(2 * size_t{bound} + 10, paths);
    const std::string note = "Forms drawn more than once draw forms more than " +
                             std::to_string(bound) +
                             " times over; the copies past these are not read";
    ASSERT_EQ(1u, m_reader.GetNotes().size());
    EXPECT_EQ(note, m_reader.GetNotes()[0].text);
}

TEST_F(NestedLevelsTest, FormBeginNeedsAFormElement) {
    Read("0 0 m S");
    NextElement();
    // The current element is a path, so no level is opened: the Next below still reads the page,
    // which has no more content.
    EXPECT_RAISES(m_reader.FormBegin(),
                  "mp_element && mp_element->ElementReady() && "
                  "mp_element->GetType()==Element::e_form && mp_element->GetXObject()",
                  "Failed to open a Form XObject");
    EXPECT_EQ(nullptr, m_reader.Next());
}

TEST_F(NestedLevelsTest, PatternCellStartsFromThePatternMatrix) {
    // /P0 in the cell's resources is the pattern's own number, taken from Next() before the
    // pattern is added, so the cell tries to paint with itself.
    const int pattern = m_doc.AddStream(
        "/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 "
        "/Matrix [3 0 0 3 1 1] /Resources << /Pattern << /P0 " +
            std::to_string(m_doc.Next()) + " 0 R >> >>",
        "/Pattern cs /P0 scn 0 0 5 5 re f");
    Read("/Pattern cs /P0 scn 0 0 10 10 re f", "<< /Pattern << /P0 " + Ref(pattern) + " >> >>");
    Element& path = NextElement();
    ASSERT_TRUE(path.GetGState()->GetFillPattern().GetSDFObj());
    // The second argument picks the fill pattern (true) or the stroke pattern (false); the third,
    // when true, starts the cell at the identity instead of the pattern's matrix. path is used
    // again after End, so its state has to outlast the cell's level.
    m_reader.PatternBegin(path.GetGState(), true, false);
    Element& cell = NextElement();
    EXPECT_TRUE(cell.GetCTM() == Matrix2D(3, 0, 0, 3, 1, 1));
    // The pattern may not paint its own cell: the colour is white instead.
    EXPECT_EQ(plx::PDF::ColorSpace::e_device_rgb, cell.GetGState()->GetFillColorSpace().GetType());
    EXPECT_FALSE(cell.GetGState()->GetFillPattern().GetSDFObj());
    m_reader.End();

    m_reader.PatternBegin(path.GetGState(), true, true);
    EXPECT_TRUE(NextElement().GetCTM() == Matrix2D());
    m_reader.End();
    EXPECT_RAISES(m_reader.PatternBegin(nullptr, true, false), "gs", "Failed to open a Pattern.");
    EXPECT_RAISES(m_reader.PatternBegin(path.GetGState(), false, false), "pattern.GetSDFObj()",
                  "Failed to open a Pattern.");
}

// A pattern selected inside a form is placed by the form's matrix: its cell starts from the
// form level's base matrix, and GetPatternMatrix answers that base while the form is open.
// (The cell's transform attribute is cleared again when its first element is read.)
TEST_F(NestedLevelsTest, PatternSelectedInsideAFormStartsFromTheFormsMatrix) {
    const int pattern = m_doc.AddStream(
        "/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 "
        "/Matrix [3 0 0 3 1 1]",
        "0 0 5 5 re f");
    const int form = m_doc.AddStream("/Subtype /Form /BBox [0 0 10 10] /Matrix [2 0 0 2 10 10] "
                                     "/Resources << /Pattern << /P0 " +
                                         Ref(pattern) + " >> >>",
                                     "/Pattern cs /P0 scn 0 0 10 10 re f");
    Read("/Pattern cs /P0 scn 0 0 1 1 re f /Fm Do",
         "<< /XObject << /Fm " + Ref(form) + " >> /Pattern << /P0 " + Ref(pattern) + " >> >>");
    Element& on_page = NextElement();
    ASSERT_TRUE(on_page.GetGState()->GetFillPattern().GetSDFObj());
    EXPECT_TRUE(m_reader.GetPatternMatrix(on_page.GetGState(), true) == Matrix2D());
    ASSERT_EQ(Element::e_form, NextElement().GetType());
    m_reader.FormBegin();
    Element& path = NextElement();
    ASSERT_TRUE(path.GetGState()->GetFillPattern().GetSDFObj());
    EXPECT_TRUE(m_reader.GetPatternMatrix(path.GetGState(), true) == Matrix2D(2, 0, 0, 2, 10, 10));
    // The stroke has no pattern, and no state none: both answer the identity.
    EXPECT_TRUE(m_reader.GetPatternMatrix(path.GetGState(), false) == Matrix2D());
    EXPECT_TRUE(m_reader.GetPatternMatrix(nullptr, true) == Matrix2D());

    m_reader.PatternBegin(path.GetGState(), true, false);
    Element& cell = NextElement();
    // The scale is 3 * 2 = 6 and the offset 1 * 2 + 10 = 12. The cell's origin goes to (1, 1) by
    // the pattern's matrix and from there to (12, 12) by the form's.
    const Matrix2D placed(6, 0, 0, 6, 12, 12); // the pattern's matrix, then the form's
    EXPECT_TRUE(cell.GetCTM() == placed);
    EXPECT_TRUE(cell.GetGState()->GetTransform() == Matrix2D());
    EXPECT_FALSE(m_reader.End());

    m_reader.PatternBegin(path.GetGState(), true, true);
    Element& reset = NextElement();
    EXPECT_TRUE(reset.GetCTM() == Matrix2D());
    EXPECT_TRUE(reset.GetGState()->GetTransform() == Matrix2D());
    EXPECT_FALSE(m_reader.End());
}

// Entering a pattern sets the transform attribute as well as the CTM, with or without
// reset_ctm: the cell's first element lists the transform as changed, also for a pattern
// without /Matrix selected on the page, whose cell starts from a fresh state.
TEST_F(NestedLevelsTest, PatternCellListsItsTransformAsSet) {
    const int pattern = m_doc.AddStream("/PatternType 1 /PaintType 1 /TilingType 1 "
                                        "/BBox [0 0 10 10] /XStep 10 /YStep 10",
                                        "0 0 5 5 re f");
    Read("/Pattern cs /P0 scn 0 0 10 10 re f", "<< /Pattern << /P0 " + Ref(pattern) + " >> >>");
    Element& path = NextElement();
    // The CTM is the identity in both rounds, so it cannot show that the pattern set anything; the
    // change flag is what tells.
    for (const bool reset_ctm : {false, true}) {
        SCOPED_TRACE(reset_ctm);
        m_reader.PatternBegin(path.GetGState(), true, reset_ctm);
        Element& cell = NextElement();
        EXPECT_TRUE(cell.GetCTM() == Matrix2D());
        EXPECT_TRUE(m_reader.IsChanged(plx::PDF::GState::e_transform));
        EXPECT_FALSE(m_reader.End());
    }
}

// A form entered as a transparency group starts opaque, unmasked and in the Normal blend
// mode, whatever the state that drew it had.
TEST_F(NestedLevelsTest, TransparencyGroupStartsOpaqueAndUnmasked) {
    const int group =
        m_doc.AddStream("/Subtype /Form /BBox [0 0 1 1] /Group << /S /Transparency >>", "0 0 m S");
    const int form =
        m_doc.AddStream("/Subtype /Form /BBox [0 0 1 1] /Matrix [1 0 0 1 5 0]", "0 0 m S");
    // The graphics state moves all four values away from their defaults, so a value that the group
    // fails to reset, or that a plain form resets, shows up below.
    Read("/GS0 gs /Fm Do", "<< /XObject << /Fm " + Ref(form) +
                               " >> /ExtGState << /GS0 << /CA 0.5 /ca 0.25 "
                               "/BM /Multiply /SMask << /S /Luminosity /G " +
                               Ref(group) + " >> >> >> >>");
    Element& fm = NextElement();
    ASSERT_EQ(Element::e_form, fm.GetType());
    ASSERT_NE(nullptr, fm.GetGState()->GetSoftMask());
    // fm is entered twice without another Next: after End the form is the current element again.
    for (const bool as_group : {false, true}) {
        SCOPED_TRACE(as_group);
        if (as_group)
            m_reader.TransparencyGroupBegin();
        else
            m_reader.FormBegin();
        Element& inner = NextElement();
        plx::PDF::GState& gs = *inner.GetGState();
        EXPECT_TRUE(inner.GetCTM() == Matrix2D(1, 0, 0, 1, 5, 0));
        EXPECT_EQ(as_group ? 1.0 : 0.5, gs.GetStrokeOpacity());
        EXPECT_EQ(as_group ? 1.0 : 0.25, gs.GetFillOpacity());
        EXPECT_EQ(as_group, gs.GetSoftMask() == nullptr);
        EXPECT_EQ(as_group, gs.GetBlendMode() == 1);
        EXPECT_FALSE(m_reader.End());
    }
}

TEST_F(NestedLevelsTest, SoftMaskGroupIsPlacedWhereTheMaskWasApplied) {
    const int group = m_doc.AddStream(
        "/Subtype /Form /BBox [0 0 1 1] /Matrix [1 0 0 1 7 0] /Group << /S /Transparency >>",
        "0 0 m S");
    // The scale is in force when gs sets the mask, so it places the mask's group too. The group's
    // own matrix comes first, then the scale: the offset 7 becomes 7 * 2 = 14.
    Read("2 0 0 2 0 0 cm /GS0 gs 0 0 m n",
         "<< /ExtGState << /GS0 << /SMask << /S /Luminosity /G " + Ref(group) + " >> >> >> >>");
    Element& path = NextElement();
    ASSERT_NE(nullptr, path.GetGState()->GetSoftMask());
    m_reader.SoftMaskBegin(false);
    EXPECT_TRUE(NextElement().GetCTM() == Matrix2D(2, 0, 0, 2, 14, 0));
    m_reader.End();
    m_reader.SoftMaskBegin(true);
    EXPECT_TRUE(NextElement().GetCTM() == Matrix2D());
}

TEST_F(NestedLevelsTest, Type3GlyphThatDrawsItselfIsAnEmptyLevel) {
    const int glyph = m_doc.AddStream("", "0 0 m 1 1 l S BT /T3 1 Tf (a) Tj ET");
    // The font lists itself in its /Resources, so its number is taken before it is added. Nothing
    // may be added in between.
    const int font = m_doc.Next();
    m_doc.Add("<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] "
              "/FontMatrix [0.001 0 0 0.001 0 0] /CharProcs << /a " +
              Ref(glyph) +
              " >> "
              "/Encoding << /Differences [97 /a] >> /FirstChar 97 /LastChar 97 /Widths [1000] "
              "/Resources << /Font << /T3 " +
              Ref(font) + " >> >> >>");
    Read("BT /T3 10 Tf (a) Tj ET", "<< /Font << /T3 " + Ref(font) + " >> >>");
    NextElement();
    Element& run = NextElement();
    ASSERT_EQ(Element::e_text, run.GetType());
    m_reader.Type3FontBegin(run.GetCharIterator(), nullptr);
    Element& stroke = NextElement();
    // Glyph space to the page: the font matrix and the size.
    const Matrix2D& ctm = stroke.GetCTM();
    // The size 10 times the font matrix's 0.001 gives 0.01, compared with a tolerance for
    // rounding.
    EXPECT_NEAR(0.01, ctm.m_a, 1e-12);
    EXPECT_NEAR(0.01, ctm.m_d, 1e-12);
    EXPECT_EQ(0, ctm.m_b);
    EXPECT_EQ(0, ctm.m_h);
    EXPECT_EQ(Element::e_text_begin, NextElement().GetType());
    Element& inner = NextElement();
    // Entering the glyph from its own text opens a level with nothing in it instead of raising.
    // That level still needs its End, after which the outer glyph goes on at ET.
    m_reader.Type3FontBegin(inner.GetCharIterator(), nullptr);
    EXPECT_EQ(nullptr, m_reader.Next());
    EXPECT_FALSE(m_reader.End());
    EXPECT_EQ(Element::e_text_end, NextElement().GetType());
}

TEST_F(NestedLevelsTest, OptionalContentMarksElementsWithAContext) {
    const int g1 = m_doc.Add("<< /Type /OCG /Name (off) >>");
    const int g2 = m_doc.Add("<< /Type /OCG /Name (on) >>");
    const int image = m_doc.AddStream(
        "/Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /OC " + Ref(g1), "a");
    // Eight paths and images come out. The first three lie inside /P1, which is off, and the
    // second stays hidden although /P2 is on. The image is hidden by its own /OC, while the path
    // after it in the same BMC is visible. /Nope is not in /Properties and hides nothing.
    m_doc.Open("/OC /P1 BDC 0 0 m S /OC /P2 BDC 0 0 m S EMC 0 0 m S EMC 0 0 m S "
               "BMC /X Do 0 0 m S EMC 0 0 m S /OC /Nope BDC 0 0 m S EMC",
               "<< /Properties << /P1 " + Ref(g1) + " /P2 " + Ref(g2) + " >> /XObject << /X " +
                   Ref(image) + " >> >>",
               "", "/OCProperties << /OCGs [" + Ref(g1) + " " + Ref(g2) + "] >>");
    plx::PDF::OCContext context;
    context.SetState(m_doc.Obj(g1), false);
    context.SetState(m_doc.Obj(g2), true);
    m_reader.Begin(m_doc.Page(), &context);
    std::vector<bool> visible;
    Types([&](Element& el) {
        if (el.GetType() == Element::e_path || el.GetType() == Element::e_image)
            visible.push_back(el.IsOCVisible());
    });
    EXPECT_EQ((std::vector<bool>{false, false, false, true, false, true, true, true}), visible);
    EXPECT_EQ(0u, context.GetMarkedContentDepth());
}

} // namespace
