/*
 * Builds small PDF documents object by object, opens them with a form dictionary and checks what
 * Widget reads from an annotation and what RefreshAppearance writes into it. The first object
 * added gets number 5 and later ones count up from there, which is why the bodies can refer to 5 0
 * R or 6 0 R before those objects exist. Objects are added first, Open comes next, and Obj then
 * finds them by number. The refresh tests compare the decoded drawing operators as text, so the
 * expected strings depend on how numbers and line breaks are written.
 */
#include "PDF/Annots/Widget.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "PDF/Annots/AnnotsUtil.h"
#include "PDF/Forms/AppearanceCharacteristics.h"
#include "PDF/ColorValue.h"
#include "PDF/FormTesting.h"
#include "PDF/Forms/PDFAcroFormsImpl.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace {

using plx::PDF::Field;
using plx::PDF::Annots::Widget;

// Adds readers for what a refresh leaves behind: the stream under AP and N, the named states of a
// button, and the AS entry. They return marker text, false or an empty string when an entry is
// missing, so a failed expectation shows what was absent.
class WidgetTest : public plx::test::FormTest {
protected:
    // The decoded normal appearance of `widget` in state `state` (its only one when null).
    std::string Appearance(int widget, const char* state = nullptr) {
        plx::SDF::Obj* ap = Obj(widget)->FindObj(plx::SDF::e_AP);
        if (!ap) return "<no AP>";
        plx::SDF::Obj* n = ap->FindObj(plx::SDF::e_N);
        // With a state, N is a dictionary of streams and the lookup goes one level deeper. A state
        // that is not there makes n null and ends in "<no stream>" below.
        if (n && state) n = n->FindObj(plx::SDF::Name(state));
        return n && n->IsStream() ? Decoded(n) : "<no stream>";
    }
    bool HasState(int widget, const char* state) {
        plx::SDF::Obj* ap = Obj(widget)->FindObj(plx::SDF::e_AP);
        plx::SDF::Obj* n = ap ? ap->FindObj(plx::SDF::e_N) : nullptr;
        return n && n->IsDict() && n->FindObj(plx::SDF::Name(state));
    }
    std::string AS(int widget) {
        plx::SDF::Obj* as = Obj(widget)->FindObj(plx::SDF::e_AS);
        return as ? as->GetName() : "";
    }
};

TEST_F(WidgetTest, FieldDefaultAppearanceAndAppearanceCharacteristics) {
    m_doc.Add("<< /FT /Tx /T (t) /DA (/Helv 9 Tf) /Kids [6 0 R] >>");
    m_doc.Add("<< /Subtype /Widget /Parent 5 0 R >>");
    m_doc.Add("<< /Subtype /Widget >>");
    // BG has six numbers on purpose, to go past the end of a colour value, while BC has the usual
    // three.
    m_doc.Add("<< /Subtype /Widget /FT /Btn /MK << /BC [1 0 0] /BG [1 2 3 4 5 6] /CA (OK) >> "
              "/DA (0 g) >>");
    Open("<< /Fields [5 0 R] >>");
    Widget kid(Obj(6));
    Field field = kid.GetField();
    ASSERT_TRUE(field.GetSDFObj());
    // The field is the kid's own dictionary, not its parent's, yet its type comes from the parent,
    // since object 6 has no FT.
    EXPECT_TRUE(field.GetSDFObj()->IsIdentical(Obj(6)));
    EXPECT_EQ(Field::e_text, field.GetType());
    EXPECT_EQ(plx::UString(""), kid.GetDefaultAppearance()); // only the parent has DA
    // Object 7 has neither FT nor Parent, so there is no field to find and the result holds no
    // object.
    EXPECT_FALSE(Widget(Obj(7)).GetField().GetSDFObj());

    EXPECT_EQ(plx::UString(""), kid.GetCaption());
    EXPECT_TRUE(Obj(6)->FindObj(plx::SDF::e_MK)); // the reader made an empty MK

    Widget button(Obj(8));
    EXPECT_EQ(plx::UString("OK"), button.GetCaption());
    EXPECT_EQ(plx::UString("0 g"), button.GetDefaultAppearance());
    EXPECT_EQ(3, plx::PDF::annotdetail::GetMKColorCompNum(Obj(8), plx::SDF::e_BC));
    const plx::PDF::ColorValue bc = button.GetBorderColor();
    EXPECT_EQ(1, bc.Data()[0]);
    // BC fills components 0 to 2 and leaves the fourth at 0.
    EXPECT_EQ(0, bc.Data()[3]);
    // An array longer than a colour value fills its four components only.
    const plx::PDF::ColorValue bg = button.GetBackgroundColor();
    EXPECT_EQ(4u, bg.Size());
    EXPECT_EQ(4, bg.Data()[3]);
}

TEST_F(WidgetTest, PushButtonFrameAndCaption) {
    // Ff 65536 is 1 << 16, the push button flag of PDF button fields. There is a BG but no BC, so
    // the frame is filled and not stroked.
    m_doc.Add("<< /Subtype /Widget /FT /Btn /Ff 65536 /T (b) /Rect [0 0 100 20] "
              "/MK << /CA (OK) /BG [0.8] >> /DA (/Helv 12 Tf 0 0 1 rg) >>");
    m_doc.Add(
        "<< /Subtype /Widget /FT /Btn /Ff 65536 /T (c) /Rect [0 0 100 20] /AP << /N 7 0 R >> >>");
    m_doc.AddStream("", "old");
    Open("<< /Fields [5 0 R 6 0 R] >>");
    Widget(Obj(5)).RefreshAppearance();
    const std::string content = Appearance(5);
    // A rounded rectangle of radius 0 from (0.5, 0.5), filled in gray 0.8, not stroked.
    EXPECT_NE(std::string::npos, content.find("0.8 scn\n0.5 0.5 m\n99.5 0.5 l\n")) << content;
    EXPECT_NE(std::string::npos, content.find("\nf")) << content;
    EXPECT_EQ(std::string::npos, content.find("\nS\n")) << content;
    // The DA's colour without its font follows BT, then the caption.
    const size_t bt = content.find("BT\n ");
    ASSERT_NE(std::string::npos, bt) << content;
    // The match on "BT\n " ends in a space, which sits at bt + 3. Finding the colour exactly there
    // proves that nothing is left in front of it where the font operator stood.
    EXPECT_EQ(bt + 3, content.find(" 0 0 1 rg ")) << content;
    EXPECT_LT(bt, content.find("(OK) Tj")) << content;
    EXPECT_EQ(std::string::npos, content.find("Helv")) << content;
    plx::SDF::Obj* stream = Obj(5)->FindObj(plx::SDF::e_AP)->FindObj(plx::SDF::e_N);
    EXPECT_TRUE(stream->FindObj(plx::SDF::e_BBox));

    // Without colours and caption the old appearance stays; MK is made all the same.
    Widget(Obj(6)).RefreshAppearance();
    EXPECT_EQ("old", Appearance(6));
    EXPECT_TRUE(Obj(6)->FindObj(plx::SDF::e_MK));
}

TEST_F(WidgetTest, PushButtonCaptionTurnsWithTheWidget) {
    // The widget is 20 wide and 100 high, and R 90 turns its caption to run along the long side.
    m_doc.Add("<< /Subtype /Widget /FT /Btn /Ff 65536 /T (b) /Rect [0 0 20 100] "
              "/MK << /CA (Go) /R 90 >> >>");
    Open("<< /Fields [5 0 R] >>");
    Widget(Obj(5)).RefreshAppearance();
    const std::string content = Appearance(5);
    // cos and sin of -90 degrees (up to the 3.1415926 of the turn): the run reads upwards.
    const size_t tm = content.find(" Tm");
    ASSERT_NE(std::string::npos, tm) << content;
    const std::string matrix = content.substr(content.rfind('\n', tm) + 1, tm);
    double a, b, c, d;
    // Must be an ASSERT: the four doubles are uninitialised unless sscanf fills them all. The
    // translation that follows them in the matrix is not read.
    ASSERT_EQ(4, std::sscanf(matrix.c_str(), "%lf %lf %lf %lf", &a, &b, &c, &d)) << matrix;
    // 3.1415926 is about 5e-8 short of pi, so the error in these terms stays well inside 1e-6.
    EXPECT_NEAR(0, a, 1e-6);
    EXPECT_NEAR(1, b, 1e-6);
    EXPECT_NEAR(-1, c, 1e-6);
    EXPECT_NEAR(0, d, 1e-6);
    EXPECT_NE(std::string::npos, content.find("(Go) Tj")) << content;
}

TEST_F(WidgetTest, PushButtonWithoutRoomSetsItsCaptionAtSizeZero) {
    // One unit wide, the shrunk rectangle has no width at all: no size above 0 fits, and a
    // long caption must not be measured again and again down to the smallest double.
    const std::string caption(20000, 'W');
    m_doc.Add("<< /Subtype /Widget /FT /Btn /Ff 65536 /T (b) /Rect [0 0 1 20] /MK << /CA (" +
              caption + ") >> >>");
    Open("<< /Fields [5 0 R] >>");
    Widget(Obj(5)).RefreshAppearance();
    const std::string content = Appearance(5);
    // Failure output is cut to 200 characters because the content carries the 20000 letter
    // caption.
    EXPECT_NE(std::string::npos, content.find(" 0 Tf")) << content.substr(0, 200);
    EXPECT_NE(std::string::npos, content.find("WWW) Tj")) << content.substr(0, 200);
}

TEST_F(WidgetTest, CheckBoxOffAndYes) {
    m_doc.Add("<< /Subtype /Widget /FT /Btn /T (c) /Rect [0 0 20 20] /MK << /CA (8) /BC [0] >> >>");
    m_doc.Add("<< /Subtype /Widget /FT /Btn /Ff 32768 /T (r) /Rect [0 0 40 20] >>");
    Open("<< /Fields [5 0 R 6 0 R] >>");
    Widget(Obj(5)).RefreshAppearance();
    const std::string off = Appearance(5, "Off");
    // The 20 x 20 square is drawn half a unit inside its edges, from 0.5 to 19.5, and BC makes it
    // stroked.
    EXPECT_NE(std::string::npos, off.find("0.5 0.5 m\n19.5 0.5 l")) << off;
    EXPECT_NE(std::string::npos, off.find("\nS\n")) << off;
    const std::string yes = Appearance(5, "Yes");
    // The numbers follow from the inner side of 19: the line width is 19 / 8 = 2.375, and the
    // cross stays 19 / 4 = 4.75 away from the frame, so it runs from 0.5 + 4.75 = 5.25 to 19.5 -
    // 4.75 = 14.75. The caption 8 is what selects a cross.
    EXPECT_NE(std::string::npos, yes.find("2.375 w")) << yes;
    EXPECT_NE(std::string::npos, yes.find("5.25 5.25 m\n14.75 14.75 l\n5.25 14.75 m\n14.75 5.25 l"))
        << yes;

    // A radio button without caption or colours: an empty Off, a black dot of radius 0.3 x 19.
    Widget(Obj(6)).RefreshAppearance();
    // An empty string here means that the Off stream exists and has no content; a missing one
    // would give "<no stream>".
    EXPECT_EQ("", Appearance(6, "Off"));
    const std::string dot = Appearance(6, "Yes");
    EXPECT_NE(std::string::npos, dot.find("25.7 10 m")) << dot; // centre 20, radius 5.7
    EXPECT_NE(std::string::npos, dot.find(" c\n")) << dot;
    EXPECT_EQ(std::string::npos, dot.find("\nS\n")) << dot;
}

// With true, a refresh makes at most the one state that AS names. Off and Yes are the states it
// can make: "/YES" still produces Yes, so case does not matter there, while "/On" produces
// neither. The existing On stream survives in each case.
TEST_F(WidgetTest, CurrentStateOnlyRegeneratesTheStateAsNames) {
    struct Case {
        const char* as;
        bool off;
        bool yes;
    } cases[] = {{"/Off", true, false}, {"/YES", false, true}, {"/On", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.as);
        // A new document restarts the numbering, so the widget is object 5 again in each round.
        m_doc = plx::test::ContentDoc();
        m_doc.Add(std::string("<< /Subtype /Widget /FT /Btn /T (c) /Rect [0 0 20 20] /AS ") + c.as +
                  " /AP << /N << /On 6 0 R >> >> >>");
        m_doc.AddStream("", "on");
        Open("<< /Fields [5 0 R] >>");
        Widget(Obj(5)).RefreshAppearance(true);
        EXPECT_EQ(c.off, HasState(5, "Off"));
        EXPECT_EQ(c.yes, HasState(5, "Yes"));
        EXPECT_TRUE(HasState(5, "On"));
    }
    // A full refresh adds both beside the old state.
    m_doc = plx::test::ContentDoc();
    m_doc.Add(
        "<< /Subtype /Widget /FT /Btn /T (c) /Rect [0 0 20 20] /AP << /N << /On 6 0 R >> >> >>");
    m_doc.AddStream("", "on");
    Open("<< /Fields [5 0 R] >>");
    Widget(Obj(5)).RefreshAppearance();
    EXPECT_TRUE(HasState(5, "Off"));
    EXPECT_TRUE(HasState(5, "Yes"));
    EXPECT_TRUE(HasState(5, "On"));
}

// Checks how AS is chosen after a refresh. An AS that means off, or that names a state of the new
// appearance, is kept even against a different V. Otherwise V decides, then DV, and Off is the
// fallback, also for a V that is neither name nor string, such as 5. A value is taken although no
// state has that name: "/V /On" gives On while the refresh made only Off and Yes.
TEST_F(WidgetTest, ButtonStateFollowsTheValue) {
    struct Case {
        const char* entries;
        const char* as;
    } cases[] = {
        {"/AS /OFF /V /On", "OFF"},
        {"/AS /Yes /V /Off", "Yes"}, // Yes is a state of the (regenerated) appearance
        {"/V /On", "On"},
        {"", "Off"},
        {"/DV (Dflt)", "Dflt"},
        {"/AS /Gone /V /On", "On"},
        {"/V 5", "Off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        m_doc = plx::test::ContentDoc();
        m_doc.Add(std::string("<< /Subtype /Widget /FT /Btn /T (c) /Rect [0 0 20 20] ") +
                  c.entries + " >>");
        Open("<< /Fields [5 0 R] /XFA [(x)] >>");
        Widget(Obj(5)).RefreshAppearance();
        EXPECT_EQ(c.as, AS(5));
        // The refresh also removes XFA from the form dictionary.
        EXPECT_FALSE(
            plx::PDF::acroforms::GetAcroForm(m_doc.Doc().GetSDFDoc())->FindObj(plx::SDF::e_XFA));
    }
    // A radio kid takes its parent's value.
    m_doc = plx::test::ContentDoc();
    m_doc.Add("<< /FT /Btn /Ff 32768 /T (r) /V (Choice1) /Kids [6 0 R] >>");
    // The kid has no FT, Ff or V of its own, so both its button type and Choice1 have to come from
    // object 5.
    m_doc.Add("<< /Subtype /Widget /Parent 5 0 R /Rect [0 0 20 20] >>");
    Open("<< /Fields [5 0 R] >>");
    Widget(Obj(6)).RefreshAppearance();
    EXPECT_EQ("Choice1", AS(6));
}

} // namespace
