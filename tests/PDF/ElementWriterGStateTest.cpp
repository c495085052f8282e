/*
 * Checks which graphics state operators and resources the element writer produces. Tests change
 * the builder's current state through State and then Put an element; the writer compares the
 * element's state with what it has already written and emits the differences ahead of the element.
 * Write runs such a sequence and returns the content as text, so the expected strings fix the
 * order of operators as well as their values. Resource names such as CS0 or G1 come from the
 * writer, and some tests look up the dictionaries behind them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PDF/ColorSpace.h"
#include "PDF/ColorValue.h"
#include "PDF/Content/PatternColor.h"
#include "PDF/Content/SoftMask.h"
#include "PDF/WriterTesting.h"
#include "SDF/Objects/Indirect.h"

namespace {

using plx::PDF::ColorSpace;
using plx::PDF::ColorValue;
using plx::PDF::Element;
using plx::PDF::ElementBuilderImpl;
using plx::SDF::Name;

ColorValue GStateColor(std::initializer_list<double> values) {
    ColorValue color;
    size_t i = 0;
    for (double v : values) color[i++] = v;
    return color;
}

class ElementWriterGStateTest : public plx::test::WriterTest {
protected:
    // Adds the objects the tests draw on before the document is opened. The group precedes the
    // soft mask because the mask refers to it by number.
    void SetUp() override {
        m_font = m_doc.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        m_image = m_doc.AddStream("/Type /XObject /Subtype /Image /Width 1 /Height 1 "
                                  "/ColorSpace /DeviceGray /BitsPerComponent 8",
                                  "\x80");
        m_group = m_doc.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Group << /S "
                                  "/Transparency /CS /DeviceGray >>",
                                  "0 g 0 0 1 1 re f");
        m_smask =
            m_doc.Add("<< /Type /Mask /S /Luminosity /G " + std::to_string(m_group) + " 0 R >>");
        m_calrgb = m_doc.Add("[/CalRGB << /WhitePoint [0.9505 1 1.089] >>]");
        m_props = m_doc.Add("<< /P << /MCID 1 >> >>");
        m_stencil = m_doc.AddStream("/PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 1 1] "
                                    "/XStep 1 /YStep 1 /Resources << >>",
                                    "0 0 1 1 re f");
        m_pattern_rgb = m_doc.Add("[/Pattern /DeviceRGB]");
        OpenDoc();
    }
    // A path painted in the builder's current state.
    void Rect() { Put(m_builder.CreateRect(0, 0, 1, 1)); }
    // Object numbers, resolved through m_doc.Obj when needed. They are 0 until SetUp has added the
    // objects.
    int m_font = 0, m_image = 0, m_group = 0, m_smask = 0, m_calrgb = 0, m_props = 0;
    int m_stencil = 0, m_pattern_rgb = 0;
};

TEST_F(ElementWriterGStateTest, OnlyChangedAttributesAreWritten) {
    const std::string out = Write([&] {
        // The width is written ahead of the first rectangle and not repeated for the second. The
        // path ends with n, neither filled nor stroked, yet still brings the state out.
        State().SetLineWidth(2);
        Rect();
        Rect();
        // A new device space and its colour go out as one operator, RG. When the colour alone
        // changes next, SCN is enough.
        State().SetStrokeColorSpace(ColorSpace::CreateDeviceRGB());
        State().SetStrokeColor(GStateColor({1, 0, 0}));
        Rect();
        State().SetStrokeColor(GStateColor({0, 1, 0}));
        Rect();
        // No colour is set for this space, but its initial 0 0 0 is written after cs all the same.
        State().SetFillColorSpace(ColorSpace(m_doc.Obj(m_calrgb)));
        Rect();
        // The calls run dash, cap, join, while the output has J, j, d: the order belongs to the
        // writer, not to the setters.
        State().SetDashPattern({3, 2}, 0);
        State().SetLineCap(1);
        State().SetLineJoin(2);
        Rect();
        State().SetDashPattern({}, 0);
        Rect();
    });
    EXPECT_EQ("2 w\n0 0 1 1  re\nn\n"
              "0 0 1 1  re\nn\n"
              "1 0 0 RG\n0 0 1 1  re\nn\n"
              "0 1 0 SCN\n0 0 1 1  re\nn\n"
              "/CS0 cs\n0 0 0 scn\n0 0 1 1  re\nn\n"
              "1 J\n2 j\n[3 2 ] 0 d\n0 0 1 1  re\nn\n"
              "[] 0 d\n0 0 1 1  re\nn\n",
              out);
}

// An uncoloured pattern is written with the colour of its underlying space every time.
TEST_F(ElementWriterGStateTest, UncolouredPatternCarriesItsComponents) {
    const std::string out = Write([&] {
        State().SetFillColorSpace(ColorSpace(m_doc.Obj(m_pattern_rgb)));
        // The stencil has PaintType 2 and brings no colour of its own, so the components 1 0 0 of
        // the underlying DeviceRGB go before the pattern name. The second rectangle repeats scn
        // but not cs.
        State().SetFillColor(plx::PDF::PatternColor(m_doc.Obj(m_stencil)), GStateColor({1, 0, 0}));
        Rect();
        Rect();
    });
    EXPECT_EQ("/CS0 cs\n1 0 0 /PT1 scn\n0 0 1 1  re\nn\n1 0 0 /PT1 scn\n0 0 1 1  re\nn\n", out);
}

TEST_F(ElementWriterGStateTest, TransformIsWrittenOnceWithTheResetFlag) {
    const std::string out = Write([&] {
        ElementBuilderImpl& el = m_builder.GetElement();
        el.GetGState()->Concat(2, 0, 0, 2, 5, 6);
        // The last argument asks for the element's matrix to be set back to identity once cm is
        // written. The second call therefore finds nothing to write; without the reset the same
        // transform would apply twice.
        m_writer.WriteGStateChanges(el, *el.GetGState(), true);
        EXPECT_TRUE(el.GetGState()->GetTransform() == plx::Common::Matrix2D());
        m_writer.WriteGStateChanges(el, *el.GetGState(), true);
        Rect();
    });
    EXPECT_EQ("2 0 0 2 5 6 cm\n0 0 1 1  re\nn\n", out);
}

TEST_F(ElementWriterGStateTest, TextStateFontSizeAndSpacing) {
    const std::string out = Write([&] {
        Put(m_builder.CreateTextBegin(FontAt(m_font), 12));
        Put(Run("a"));
        // The font is the same and keeps the name F0, but Tf carries the size too, so a change
        // from 12 to 14 writes the operator again.
        State().SetFont(FontAt(m_font), 14);
        Put(Run("b"));
        Put(m_builder.CreateTextEnd());
        // A path after text whose spacing changed still carries the change.
        State().SetCharSpacing(2);
        Rect();
    });
    EXPECT_EQ("/F0 12 Tf\nBT\n(a) Tj\n/F0 14 Tf\n(b) Tj\nET\n2 Tc\n0 0 1 1  re\nn\n", out);
}

TEST_F(ElementWriterGStateTest, ExtGStateAttributesShareOneDictionary) {
    const std::string out = Write([&] {
        State().SetStrokeOpacity(0.5);
        Rect();
        // Opacity and blend mode change before the same rectangle and land together in G1, which
        // holds two entries and does not repeat the stroke opacity from G0.
        State().SetFillOpacity(0.25);
        State().SetBlendMode(2);
        Rect();
        const plx::PDF::SoftMask mask(m_doc.Obj(m_smask));
        State().SetSoftMask(&mask);
        Rect();
        // Taking the mask away has to be written as well: G3 sets SMask to None, since leaving the
        // key out would keep the earlier mask in force.
        State().SetSoftMask(nullptr);
        Rect();
    });
    EXPECT_EQ("/G0 gs\n0 0 1 1  re\nn\n/G1 gs\n0 0 1 1  re\nn\n/G2 gs\n0 0 1 1  re\nn\n"
              "/G3 gs\n0 0 1 1  re\nn\n",
              out);
    plx::SDF::Obj* gs = m_writer.GetImpl().GetResources()->FindObj(plx::SDF::e_ExtGState);
    ASSERT_NE(nullptr, gs);
    const plx::SDF::Obj* g0 = gs->FindObj(Name("G0"));
    EXPECT_EQ(1u, g0->Size());
    EXPECT_EQ(0.5, g0->FindObj(plx::SDF::e_CA)->GetNumber());
    const plx::SDF::Obj* g1 = gs->FindObj(Name("G1"));
    EXPECT_EQ(2u, g1->Size());
    EXPECT_STREQ("Multiply", g1->FindObj(plx::SDF::e_BM)->GetName());
    EXPECT_EQ(0.25, g1->FindObj(plx::SDF::e_ca)->GetNumber());
    // Equal object numbers show that the dictionary points to the document's mask and not to a
    // copy.
    EXPECT_EQ(m_doc.Obj(m_smask)->GetObjNum(),
              gs->FindObj(Name("G2"))->Get(plx::SDF::e_SMask).Value()->GetObjNum());
    EXPECT_TRUE(gs->FindObj(Name("G3"))->FindObj(plx::SDF::e_SMask)->IsName(plx::SDF::e_None));
}

TEST_F(ElementWriterGStateTest, EqualExtGStatesAreSharedAcrossContents) {
    // Writes a separate content with one group whose stroke opacity is alpha, and returns the
    // graphics state dictionary it used. Taking the first entry is enough because the content is
    // expected to have exactly one.
    const auto content = [&](double alpha) {
        ElementBuilderImpl& el = m_builder.GetElement();
        Write([&] {
            Put(m_builder.CreateGroupBegin());
            el.GetGState()->SetStrokeOpacity(alpha);
            Rect();
            Put(m_builder.CreateGroupEnd());
        });
        plx::SDF::Obj* states = m_writer.GetImpl().GetResources()->FindObj(plx::SDF::e_ExtGState);
        EXPECT_EQ(1u, states->Size());
        return states->DictBegin().Value();
    };
    plx::SDF::Obj* first = content(0.5);
    plx::SDF::Obj* second = content(0.5);
    EXPECT_EQ(first->GetObjNum(), second->GetObjNum());
    // The second content's own dictionary waits, emptied, for the next new state.
    plx::SDF::Obj* third = content(0.25);
    EXPECT_NE(first->GetObjNum(), third->GetObjNum());
    // One entry means the reused dictionary holds the new opacity and nothing left from its
    // earlier use.
    EXPECT_EQ(1u, third->Size());
}

TEST_F(ElementWriterGStateTest, ResourceNamesCountEveryTry) {
    // One counter runs across the kinds of resource: the font takes 0, the image 1 and the
    // property lists 2 and 3. The image drawn a second time is found again under Im1 and uses up
    // no number, while the same property list gets two names and two entries.
    const std::string out = Write([&] {
        Put(m_builder.CreateTextBegin(FontAt(m_font), 12));
        Put(m_builder.CreateTextEnd());
        ElementBuilderImpl& el = m_builder.GetElement();
        for (int i = 0; i < 2; ++i) {
            el.ResetElement();
            el.SetXObjectElement(m_doc.Obj(m_image));
            Put(&el);
        }
        // A direct property list of the document is named anew each time.
        plx::SDF::Obj* props = m_doc.Obj(m_props)->FindObj(Name("P"));
        for (int i = 0; i < 2; ++i) {
            el.ResetElement();
            el.SetMarkedContentBegin(plx::SDF::OwnedObj(new Name("Span")), nullptr, props);
            Put(&el);
            el.ResetElement();
            el.SetMarkedContentEnd();
            Put(&el);
        }
    });
    EXPECT_EQ("/F0 12 Tf\nBT\nET\n/Im1 Do\n/Im1 Do\n/Span /Pr2 BDC\nEMC\n/Span /Pr3 BDC\nEMC\n",
              out);
    plx::SDF::Obj* resources = m_writer.GetImpl().GetResources();
    EXPECT_EQ(1u, resources->FindObj(plx::SDF::e_XObject)->Size());
    EXPECT_EQ(2u, resources->FindObj(plx::SDF::e_Properties)->Size());
}

} // namespace
