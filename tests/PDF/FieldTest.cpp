/*
 * Checks how form fields are read out of small hand-written PDF documents: type, full name,
 * options, selection, widgets, default appearance and the walk over terminal fields. A test adds
 * object bodies with m_doc.Add, opens the document with the text of its form, and then fetches
 * dictionaries by number. Numbering starts at 5, so the order of the Add calls decides what a
 * reference such as 6 0 R means. Tests that try several inputs assign a new ContentDoc for each,
 * which starts the numbering again.
 */
#include "PDF/Field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PDF/ColorValue.h"
#include "PDF/Font.h"
#include "PDF/FormTesting.h"
#include "PDF/Content/GState.h"
#include "PDF/Forms/PDFAcroFormsImpl.h"
#include "SDF/Objects/Name.h"
#include "Support/ParseObj.h"
#include "Support/Raises.h"

namespace {

using plx::UString;
using plx::PDF::Field;
namespace acroforms = plx::PDF::acroforms;

class FieldTest : public plx::test::FormTest {};

// /FT and /Ff stand on object 5 while the type is asked of its kid 6, so each case also needs the
// lookup through /Parent. 98304 is 65536 + 32768: the push button bit wins although a radio bit is
// set too. The same 65536 on /Tx changes nothing. Type names must match exactly, so /tx gives
// e_null.
TEST_F(FieldTest, TypeFollowsFieldTypeAndFlagsThroughTheParent) {
    struct Case {
        const char* parent;
        Field::Type type;
    } cases[] = {
        {"/FT /Btn /Ff 49152", Field::e_radio},  // bits 15 and 16
        {"/FT /Btn /Ff 65536", Field::e_button}, // push button wins over radio
        {"/FT /Btn /Ff 98304", Field::e_button},
        {"/FT /Btn", Field::e_check},
        {"/FT /Tx /Ff 65536", Field::e_text},
        {"/FT /Ch", Field::e_choice},
        {"/FT /Sig", Field::e_signature},
        {"/FT /Txt", Field::e_null},
        {"/FT /tx", Field::e_null},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parent);
        // The bodies below refer to 5 and 6 by number, which holds only in a document that has no
        // added objects yet.
        m_doc = plx::test::ContentDoc();
        m_doc.Add(std::string("<< ") + c.parent + " /T (f) /Kids [6 0 R] >>");
        m_doc.Add("<< /Type /Annot /Subtype /Widget /Parent 5 0 R >>");
        Open("<< /Fields [5 0 R] >>");
        EXPECT_EQ(c.type, Field(Obj(6)).GetType());
    }
}

// A missing /FT raises, unlike an unknown one, which gives e_null. HasFieldType answers the same
// question without raising.
TEST_F(FieldTest, TypeWithoutFieldTypeRaises) {
    m_doc.Add("<< /T (f) >>");
    Open("");
    EXPECT_RAISES(Field(Obj(5)).GetType(), "o != NULL", "Required field attribute (/FT) not found");
    EXPECT_FALSE(Field(Obj(5)).HasFieldType());
}

// The lookup takes the node by reference and moves it to the dictionary where the key was found,
// here from 6 up to 5. When nothing is found the node stays where it was. That is why it is set
// back to 6 before the second call, and why the null case needs a named variable.
TEST_F(FieldTest, InheritableAttributeNamesTheDictionaryThatHoldsIt) {
    m_doc.Add("<< /FT /Tx /DA (/Helv 0 Tf) >>");
    m_doc.Add("<< /T (b) /Parent 5 0 R >>");
    Open("");
    plx::SDF::Obj* node = Obj(6);
    plx::SDF::Obj* da = acroforms::FindInheritableAttribute(node, plx::SDF::e_DA);
    ASSERT_TRUE(da);
    EXPECT_TRUE(node->IsIdentical(Obj(5)));
    node = Obj(6);
    EXPECT_FALSE(acroforms::FindInheritableAttribute(node, plx::SDF::e_MaxLen));
    EXPECT_TRUE(node->IsIdentical(Obj(6)));
    plx::SDF::Obj* none = nullptr;
    EXPECT_RAISES(acroforms::FindInheritableAttribute(none, plx::SDF::e_DA), "node",
                  "Field is not valid.");
}

// From 7 the walk goes to 6, then 5, then meets 6 again and has to stop. /MaxLen is on none of
// them, so that search runs through the whole cycle, whereas /FT is already found on 6. The full
// name takes each partial name once, giving a.b.
TEST_F(FieldTest, ParentCyclesEndEveryWalk) {
    // 5 and 6 are each other's parent; 7 hangs below them.
    m_doc.Add("<< /T (a) /Parent 6 0 R >>");
    m_doc.Add("<< /T (b) /Parent 5 0 R /FT /Tx >>");
    m_doc.Add("<< /Parent 6 0 R >>");
    Open("");
    plx::SDF::Obj* node = Obj(7);
    EXPECT_FALSE(acroforms::FindInheritableAttribute(node, plx::SDF::e_MaxLen));
    EXPECT_EQ(UString("a.b"), Field(Obj(7)).GetFullName());
    EXPECT_EQ(Field::e_text, Field(Obj(7)).GetType());
    EXPECT_TRUE(Field(Obj(7)).GetWidgets().empty());
}

// Object 7 has no /T and adds nothing, so a widget reports the name of its field. Without any /T
// on the way up, as for 8, the name is an empty string.
TEST_F(FieldTest, FullNameJoinsPartialNamesFromTheRoot) {
    m_doc.Add("<< /T (a) /Kids [6 0 R] >>");
    m_doc.Add("<< /T (b) /Parent 5 0 R /FT /Tx /Kids [7 0 R] >>");
    m_doc.Add("<< /Subtype /Widget /Parent 6 0 R >>");
    m_doc.Add("<< /FT /Tx >>");
    Open("");
    EXPECT_EQ(UString("a.b"), Field(Obj(6)).GetFullName());
    EXPECT_EQ(UString("a.b"), Field(Obj(7)).GetFullName());
    EXPECT_EQ(UString(""), Field(Obj(8)).GetFullName());
}

// The /Opt array mixes a plain text, a pair of export value and display text, and two malformed
// entries, a number and an array of one string.
class OptTest : public FieldTest {
protected:
    void OpenWith(const std::string& value) {
        m_doc.Add("<< /FT /Ch /T (c) /Opt [(a) [(x) (b)] 5 [(y)]] " + value + " /Kids [6 0 R] >>");
        m_doc.Add("<< /Subtype /Widget /Parent 5 0 R >>");
        Open("");
    }
};

// The malformed entries are dropped from the display texts, leaving a and b. For b the pair
// supplies the export value x; a plain entry has no separate one, so a gives an empty string, the
// same answer as for the unlisted c.
TEST_F(OptTest, DisplayTextsAndExportValues) {
    OpenWith("");
    Field widget(Obj(6)); // /Opt comes from the parent, the nearest dictionary with /T
    const std::vector<UString> texts = widget.GetOptDisplayTexts();
    ASSERT_EQ(2u, texts.size());
    EXPECT_EQ(UString("a"), texts[0]);
    EXPECT_EQ(UString("b"), texts[1]);
    EXPECT_EQ(UString("x"), widget.GetOptExportValue(UString("b")));
    EXPECT_EQ(UString(""), widget.GetOptExportValue(UString("a")));
    EXPECT_EQ(UString(""), widget.GetOptExportValue(UString("c")));

    plx::SDF::Obj* opt = widget.GetOptArray();
    ASSERT_TRUE(opt);
    // The index is matched against the display text, so (b) is found at 1 and its export value (x)
    // is not. A name object does not match a string, and a null array gives -1.
    EXPECT_EQ(1, Field::FindOptIndex(plx::test::ParseObj("(b)").get(), opt));
    EXPECT_EQ(-1, Field::FindOptIndex(plx::test::ParseObj("(x)").get(), opt));
    EXPECT_EQ(-1, Field::FindOptIndex(plx::test::ParseObj("/b").get(), opt));
    EXPECT_EQ(-1, Field::FindOptIndex(plx::test::ParseObj("(b)").get(), nullptr));
}

// Each selected string yields one index, with -1 holding the place of a text that is not in /Opt:
// [(a) (zz) (b)] becomes 0, -1, 1. /DV counts only when /V is absent, and a /V that is a name
// selects nothing.
TEST_F(OptTest, SelectedIndicesFromTheValue) {
    struct Case {
        const char* value;
        std::vector<int32_t> indices;
    } cases[] = {
        {"/V (b)", {1}}, {"/V (zz)", {-1}}, {"/V [(a) (zz) (b)]", {0, -1, 1}}, {"/DV (a)", {0}},
        {"/V /a", {}},   {"", {}},          {"/V (b) /DV (a)", {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        m_doc = plx::test::ContentDoc();
        OpenWith(c.value);
        EXPECT_EQ(c.indices, Field(Obj(6)).GetSelectedIndices());
    }
}

// With no /Opt to search, the result is empty and not a single -1, even though /V is set.
TEST_F(FieldTest, SelectionWithoutOptIsEmpty) {
    m_doc.Add("<< /FT /Ch /T (c) /V (a) >>");
    Open("");
    EXPECT_TRUE(Field(Obj(5)).GetSelectedIndices().empty());
    EXPECT_FALSE(Field(Obj(5)).GetOptArray());
}

// The merged field comes first in its own list, followed by kid 6; kid 7 has a /T of its own and
// is left out. Starting from the nameless 8, the list is taken from the kids of parent 9, where
// the number 42 is skipped.
TEST_F(FieldTest, WidgetsOfMergedFieldsAndOfKids) {
    // 5: a field merged with its widget, with one widget kid of the same name and one of
    // another; 8: a widget kid without /T whose parent is 9.
    m_doc.Add("<< /FT /Btn /T (Name) /Subtype /Widget /Kids [6 0 R 7 0 R] /AP << >> >>");
    m_doc.Add("<< /Subtype /Widget /Parent 5 0 R /AP << >> >>");
    m_doc.Add("<< /Subtype /Widget /T (other) /Parent 5 0 R /AP << >> >>");
    m_doc.Add("<< /Subtype /Widget /Parent 9 0 R >>");
    m_doc.Add("<< /FT /Tx /T (NAME) /Kids [8 0 R 10 0 R 42] >>");
    m_doc.Add("<< /Subtype /Widget /Parent 9 0 R >>");
    Open("");
    std::vector<plx::SDF::Obj*> widgets = Field(Obj(5)).GetWidgets();
    ASSERT_EQ(2u, widgets.size());
    EXPECT_TRUE(widgets[0]->IsIdentical(Obj(5)));
    EXPECT_TRUE(widgets[1]->IsIdentical(Obj(6)));

    widgets = Field(Obj(8)).GetWidgets();
    ASSERT_EQ(2u, widgets.size());
    EXPECT_TRUE(widgets[0]->IsIdentical(Obj(8)));
    EXPECT_TRUE(widgets[1]->IsIdentical(Obj(10)));

    // Erasing reaches exactly the widgets listed for the field, so 7 keeps its /AP.
    Field(Obj(5)).EraseAppearances();
    EXPECT_FALSE(Obj(5)->FindObj(plx::SDF::e_AP));
    EXPECT_FALSE(Obj(6)->FindObj(plx::SDF::e_AP));
    EXPECT_TRUE(Obj(7)->FindObj(plx::SDF::e_AP));
}

// The numbers of the terminal fields the iterator yields for /Fields `fields`, with the
// objects 5 to 9 given as `bodies`.
std::vector<uint32_t> Walk(plx::test::ContentDoc& doc, const std::vector<std::string>& bodies,
                           const std::string& fields) {
    doc = plx::test::ContentDoc();
    for (const std::string& body : bodies) doc.Add(body);
    doc.Open("", "<< >>", "", "/AcroForm << /Fields " + fields + " >>");
    std::vector<uint32_t> nums;
    acroforms::FieldIterator it = acroforms::GetFieldIterator(doc.Doc().GetSDFDoc());
    // The iterator already stands on the first field, so Current comes before Next. Once exhausted
    // it equals a default-constructed one.
    for (plx::SDF::Obj* f = it.Current(); f; f = it.Next()) nums.push_back(f->GetObjNum());
    EXPECT_TRUE(it == acroforms::FieldIterator());
    return nums;
}

// A field with kids is replaced by them: 5 gives 7 and 8, and 6 follows. Visited nodes are
// remembered across the whole walk, so 7 listed again after 5 is not repeated.
TEST_F(FieldTest, IteratorYieldsTerminalFieldsDepthFirst) {
    const std::vector<std::string> tree = {"<< /T (f1) /Kids [7 0 R 8 0 R] >>", "<< /T (f2) >>",
                                           "<< /Parent 5 0 R >>", "<< /Parent 5 0 R >>",
                                           "<< /T (f3) /Kids [] >>"};
    struct Case {
        const char* fields;
        std::vector<uint32_t> nums;
    } cases[] = {
        {"[5 0 R 6 0 R]", {7, 8, 6}},
        {"[]", {}},
        {"[9 0 R]", {9}},                      // an empty /Kids makes a terminal field
        {"[null 6 0 R (x) 5 0 R]", {6, 7, 8}}, // entries that are no dictionaries
        {"[5 0 R 5 0 R 7 0 R]", {7, 8}},       // a shared subtree is walked once
        {"/Foo", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        EXPECT_EQ(c.nums, Walk(m_doc, tree, c.fields));
    }
}

// 5 lists itself and 6, and 6 lists itself, 5 and 7. Skipping what was already visited leaves the
// leaf 7.
TEST_F(FieldTest, IteratorEndsOnKidsThatContainThemselves) {
    const std::vector<std::string> tree = {"<< /T (loop) /Kids [5 0 R 6 0 R] >>",
                                           "<< /Kids [6 0 R 5 0 R 7 0 R] >>", "<< /T (leaf) >>"};
    EXPECT_EQ(std::vector<uint32_t>{7}, Walk(m_doc, tree, "[5 0 R]"));
}

// A form dictionary without /Fields is still a form, whereas an /AcroForm that is a number counts
// as none.
TEST_F(FieldTest, FormWithoutFieldsGivesTheEndIterator) {
    Open("<< /DA (x) >>");
    EXPECT_FALSE(acroforms::GetFieldIterator(m_doc.Doc().GetSDFDoc()).Current());
    ASSERT_TRUE(acroforms::GetAcroForm(m_doc.Doc().GetSDFDoc()));
    m_doc = plx::test::ContentDoc();
    Open("5");
    EXPECT_FALSE(acroforms::GetAcroForm(m_doc.Doc().GetSDFDoc()));
}

class DefaultAppearanceTest : public FieldTest {
protected:
    // 5: the field, 6: its widget kid, 7: the form's /DR; `form` goes into /AcroForm.
    void OpenForm(const std::string& field_da, const std::string& form) {
        m_doc.Add("<< /FT /Tx /T (t) " + field_da + " /Kids [6 0 R] >>");
        m_doc.Add("<< /Subtype /Widget /Parent 5 0 R >>");
        m_doc.Add("<< /Font << /Helv << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> "
                  ">> >>");
        Open("<< /Fields [5 0 R] /DR 7 0 R " + form + " >>");
    }
};

// The field's own string wins over the form's, hence size 12 and not 9. /Helv is resolved to
// Helvetica through the form's /DR.
TEST_F(DefaultAppearanceTest, WidgetTakesTheFieldsThenTheFormsString) {
    OpenForm("/DA (/Helv 12 Tf 1 0 0 rg)", "/DA (/Helv 9 Tf)");
    Field widget(Obj(6));
    plx::PDF::GState& gs = widget.ParseDefaultAppearance();
    ASSERT_TRUE(gs.GetFont());
    EXPECT_EQ("Helvetica", gs.GetFont().GetName());
    EXPECT_EQ(12, gs.GetFontSize());
    EXPECT_EQ(1, gs.GetFillColor().Data()[0]);
    // Parsed once per value: the state stays when the string changes.
    Obj(5)->PutString(plx::SDF::e_DA, "/Helv 20 Tf");
    EXPECT_EQ(12, widget.ParseDefaultAppearance().GetFontSize());
    EXPECT_EQ(20, Field(Obj(6)).ParseDefaultAppearance().GetFontSize());

    // With no /DA on the field or widget the form's string applies, and its size 0 is reported as
    // it stands.
    m_doc = plx::test::ContentDoc();
    OpenForm("", "/DA (/Helv 0 Tf)");
    Field form_widget(Obj(6));
    plx::PDF::GState& form_gs = form_widget.ParseDefaultAppearance();
    EXPECT_TRUE(form_gs.GetFont());
    EXPECT_EQ(0, form_gs.GetFontSize());
}

// A /DA that is a name is treated like a missing one: no string, no font, size 0, and nothing
// raised.
TEST_F(DefaultAppearanceTest, NoStringGivesTheDefaultState) {
    for (const char* da : {"", "/DA /Helv"}) {
        SCOPED_TRACE(da);
        m_doc = plx::test::ContentDoc();
        OpenForm(da, "");
        Field widget(Obj(6));
        EXPECT_FALSE(widget.GetDefaultAppearanceString());
        plx::PDF::GState& gs = widget.ParseDefaultAppearance();
        EXPECT_FALSE(gs.GetFont());
        EXPECT_EQ(0, gs.GetFontSize());
    }
}

} // namespace
