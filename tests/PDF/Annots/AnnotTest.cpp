/*
 * Checks the entries shared by annotations of different kinds: type, rectangle, colour, border,
 * contents, rotation and page. Most tests parse a single dictionary from PDF text and wrap it in
 * Annot, while those that need references between objects build a small document and open it
 * first. Setters are checked by reading the written entry back as PDF text. Malformed entries are
 * mostly expected to give a default value, and an invalid handle makes some operations raise.
 */
#include "PDF/Annot.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <typeinfo>

#include "Common/UString.h"
#include "PDF/Annots/Caret.h"
#include "PDF/Annots/Shapes.h"
#include "PDF/Annots/FileAttachment.h"
#include "PDF/Annots/FreeText.h"
#include "PDF/Annots/TextMarkups.h"
#include "PDF/Annots/Ink.h"
#include "PDF/Annots/Line.h"
#include "PDF/Annots/Link.h"
#include "PDF/Annots/Markup.h"
#include "PDF/Annots/PolyLine.h"
#include "PDF/Annots/Polygon.h"
#include "PDF/Annots/Redaction.h"
#include "PDF/Annots/RubberStamp.h"
#include "PDF/Annots/Sound.h"
#include "PDF/Annots/Text.h"
#include "PDF/Annots/Movie.h"
#include "PDF/Annots/Popup.h"
#include "PDF/Annots/Screen.h"
#include "PDF/Annots/Watermark.h"
#include "PDF/Annots/AnnotDoc.h"
#include "SDF/Objects/Obj.h"
#include "Support/Raises.h"

namespace {

using plx::PDF::Annot;
using plx::PDF::Rect;
namespace Annots = plx::PDF::Annots;

TEST(AnnotTest, FactoryMakesTheClassOfEachSubtype) {
    plx::test::AnnotDoc doc;
    const struct {
        const char* subtype;
        int32_t code;
        const std::type_info& cls;
    } cases[] = {
        {"Text", 0, typeid(Annots::Text)},
        {"Link", 1, typeid(Annots::Link)},
        {"FreeText", 2, typeid(Annots::FreeText)},
        {"Line", 3, typeid(Annots::Line)},
        {"Square", 4, typeid(Annots::Square)},
        {"Circle", 5, typeid(Annots::Circle)},
        {"Polygon", 6, typeid(Annots::Polygon)},
        {"PolyLine", 7, typeid(Annots::PolyLine)},
        {"Highlight", 8, typeid(Annots::Highlight)},
        {"Underline", 9, typeid(Annots::Underline)},
        {"Squiggly", 10, typeid(Annots::Squiggly)},
        {"StrikeOut", 11, typeid(Annots::StrikeOut)},
        {"Stamp", 12, typeid(Annots::RubberStamp)},
        {"Caret", 13, typeid(Annots::Caret)},
        {"Ink", 14, typeid(Annots::Ink)},
        {"Popup", 15, typeid(Annots::Popup)},
        {"FileAttachment", 16, typeid(Annots::FileAttachment)},
        {"Sound", 17, typeid(Annots::Sound)},
        {"Movie", 18, typeid(Annots::Movie)},
        {"Screen", 20, typeid(Annots::Screen)},
        {"Watermark", 23, typeid(Annots::Watermark)},
        {"Redact", 25, typeid(Annots::Redaction)},
        {"PrinterMark", 21, typeid(Annot)},
        {"TrapNet", 22, typeid(Annot)},
        {"3D", 24, typeid(Annot)},
        {"Projection", 26, typeid(Annot)},
        {"RichMedia", 27, typeid(Annot)},
        {"Foo", 28, typeid(Annot)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subtype);
        // The fixture owns only the latest free-standing dictionary, so each call to Dict destroys
        // the previous one. An Annot made from an earlier call must not be used after this.
        plx::SDF::Obj* dict = doc.Dict(std::string("<< /Subtype /") + c.subtype + " >>");
        EXPECT_EQ(c.code, Annot(dict).GetType());
        const auto by_name = Annot::Create(c.subtype, dict);
        const auto by_code = Annot::Create(c.code, dict);
        // The dereferenced pointer is of a polymorphic type, so typeid gives the class that was
        // really created, not Annot.
        EXPECT_EQ(c.cls, typeid(*by_name));
        EXPECT_EQ(c.cls, typeid(*by_code));
        EXPECT_EQ(dict, by_code->GetSDFObj());
    }
    // Codes just outside the range 0 to 28 fall back to the base class, and a null object is
    // accepted here without raising.
    EXPECT_EQ(typeid(Annot), typeid(*Annot::Create(-1, nullptr)));
    EXPECT_EQ(typeid(Annot), typeid(*Annot::Create(29, nullptr)));
}

TEST(AnnotTest, TypeWithoutSubtype) {
    plx::test::AnnotDoc doc;
    // Without a Subtype, a URI entry is enough to be taken for a link. With no such hint the type
    // is unknown, and nothing is raised.
    EXPECT_EQ(Annot::e_Link, Annot(doc.Dict("<< /URI (x) >>")).GetType());
    EXPECT_EQ(Annot::e_Unknown, Annot(doc.Dict("<< /A 1 >>")).GetType());
}

TEST(AnnotTest, InvalidHandleRaisesNamedAfterTheOperation) {
    plx::test::AnnotDoc doc;
    // Null and an object that is not a dictionary are equally invalid. The cast gives both list
    // elements the same type, which the loop needs to deduce its list.
    for (plx::SDF::Obj* obj : {static_cast<plx::SDF::Obj*>(nullptr), doc.Dict("[1 2]")}) {
        const Annot annot(obj);
        EXPECT_FALSE(annot.IsValid());
        EXPECT_RAISES_IN(annot.GetRect(), "this->IsValid()", "Operation on invalid object",
                         "plx::PDF::Annot::GetRect");
        EXPECT_RAISES_IN(annot.GetType(), "this->IsValid()", "Operation on invalid object",
                         "plx::PDF::Annot::GetType");
        // These two queries answer with a neutral value on an invalid handle, unlike the accessors
        // above, which raise.
        EXPECT_FALSE(annot.HasPage());
        EXPECT_EQ(0, annot.GetPageRotation());
    }
}

TEST(AnnotTest, RectReadsNormalisedOrMinusOne) {
    plx::test::AnnotDoc doc;
    // Corners are sorted on reading, so [10 20 5 4] becomes 5, 4, 10, 20. Anything other than an
    // array of exactly four entries gives -1 in all four places.
    const struct {
        const char* rect;
        Rect expected;
    } cases[] = {
        {"[10 20 5 4]", Rect(5, 4, 10, 20)}, {"[0 0 100 50]", Rect(0, 0, 100, 50)},
        {"[1 2 3]", Rect(-1, -1, -1, -1)},   {"[1 2 3 4 5]", Rect(-1, -1, -1, -1)},
        {"5", Rect(-1, -1, -1, -1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rect);
        const Rect r = Annot(doc.Dict(std::string("<< /Rect ") + c.rect + " >>")).GetRect();
        EXPECT_DOUBLE_EQ(c.expected.x1, r.x1);
        EXPECT_DOUBLE_EQ(c.expected.y1, r.y1);
        EXPECT_DOUBLE_EQ(c.expected.x2, r.x2);
        EXPECT_DOUBLE_EQ(c.expected.y2, r.y2);
    }
    Annot annot(doc.Dict("<< >>"));
    // Writing sorts the corners too, so the stored entry is already normalised.
    annot.SetRect(Rect(10, 20, 5, 4));
    EXPECT_EQ("[5 4 10 20]", plx::test::Entry(annot.GetSDFObj(), "Rect"));
}

TEST(AnnotTest, ExpandRectWritesOnlyWhenItGrows) {
    plx::test::AnnotDoc doc;
    Annot annot(doc.Dict("<< /Rect [0 0 100 50] >>"));
    // The address of the Rect entry serves as the sign of a write: it stays the same as long as
    // the entry is not replaced.
    plx::SDF::Obj* before = annot.GetSDFObj()->FindObj(plx::SDF::e_Rect);
    annot.ExpandRect(Rect(10, 10, 20, 20));
    EXPECT_EQ(before, annot.GetSDFObj()->FindObj(plx::SDF::e_Rect));
    // The result is the union of both rectangles. Only x grows, to -5 and 120, while 10 to 20
    // already lies within 0 to 50.
    annot.ExpandRect(Rect(-5, 10, 120, 20));
    EXPECT_EQ("[-5 0 120 50]", plx::test::Entry(annot.GetSDFObj(), "Rect"));
    before = annot.GetSDFObj()->FindObj(plx::SDF::e_Rect);
    // The point lies on the bottom edge of [-5 0 120 50], so nothing grows, yet the entry is
    // replaced. ExpandRect differs in leaving it alone in such a case.
    annot.ExpandRectToPoint(0, 0);
    EXPECT_NE(before, annot.GetSDFObj()->FindObj(plx::SDF::e_Rect));
    annot.ExpandRectToPoint(200, -10);
    EXPECT_EQ("[-5 -10 200 50]", plx::test::Entry(annot.GetSDFObj(), "Rect"));
}

TEST(AnnotTest, ColorByComponentCount) {
    plx::test::AnnotDoc doc;
    // A missing entry, an empty array and a value that is not an array all count as no components
    // and give 0, 0, 0, 1. The rows with an empty rgb list have no expected RGB values, so for
    // them the conversion merely has to return.
    const struct {
        const char* entry;
        int32_t count;
        std::vector<double> color;
        std::vector<double> rgb;
    } cases[] = {
        {"", 0, {0, 0, 0, 1}, {0, 0, 0}},
        {"/C []", 0, {0, 0, 0, 1}, {0, 0, 0}},
        {"/C 5", 0, {0, 0, 0, 1}, {0, 0, 0}},
        {"/C [0.5]", 1, {0.5, 0, 0, 0}, {0.5, 0.5, 0.5}},
        {"/C [1 0 0]", 3, {1, 0, 0, 0}, {1, 0, 0}},
        {"/C [0 0 0 1]", 4, {0, 0, 0, 1}, {}},
        {"/C [0.1 0.2 0.3 0.4 0.5 0.6]", 6, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        const Annot annot(doc.Dict(std::string("<< ") + c.entry + " >>"));
        EXPECT_EQ(c.count, annot.GetColorCompNum());
        const plx::PDF::ColorValue color = annot.GetColor();
        // A colour has at least four values, padded with zeros when there are fewer components,
        // and grows for longer arrays. Stopping on a mismatch keeps the loop below within bounds.
        ASSERT_EQ(std::max<size_t>(4, c.color.size()), color.Size());
        for (size_t i = 0; i < c.color.size(); ++i) EXPECT_DOUBLE_EQ(c.color[i], color[i]);
        // A single component is used for red, green and blue alike, so 0.5 becomes 0.5, 0.5, 0.5.
        const plx::PDF::ColorValue rgb = annot.GetColorAsRGB();
        for (size_t i = 0; i < c.rgb.size(); ++i) EXPECT_NEAR(c.rgb[i], rgb[i], 1e-9);
    }
}

TEST(AnnotTest, BorderStyleFromBSOrBorder) {
    plx::test::AnnotDoc doc;
    using BS = Annot::BorderStyle;
    // BS wins over Border as a whole: with both present, the width is 3 and the radii are 0, not
    // the 1 and 7 of Border. Border is read only when BS is not a dictionary. The width defaults
    // to 1 when it is absent or not a number, but a fourth Border element that is not an array
    // makes it 0. An unknown style name such as Dashed counts as solid.
    const struct {
        const char* entries;
        int32_t style;
        double hr, vr, width;
        std::vector<double> dash;
    } cases[] = {
        {"", BS::e_solid, 0, 0, 1, {}},
        {"/Border [0 0 2 /Foo]", BS::e_solid, 0, 0, 0, {}},
        {"/Border [0 0 2]", BS::e_solid, 0, 0, 2, {}},
        {"/Border [1 2]", BS::e_solid, 1, 2, 1, {}},
        {"/Border [1 2 3 [4 5]]", BS::e_solid, 1, 2, 3, {4, 5}},
        {"/BS << /S /Dashed >>", BS::e_solid, 0, 0, 1, {}},
        {"/BS << /S /D /W 3 /D [3 2] >> /Border [1 1 7]", BS::e_dashed, 0, 0, 3, {3, 2}},
        {"/BS << /S /B >>", BS::e_beveled, 0, 0, 1, {}},
        {"/BS << /S /I >>", BS::e_inset, 0, 0, 1, {}},
        {"/BS << /S /U /W /X >>", BS::e_underline, 0, 0, 1, {}},
        {"/BS 5 /Border [0 0 4]", BS::e_solid, 0, 0, 4, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        const BS bs = Annot(doc.Dict(std::string("<< ") + c.entries + " >>")).GetBorderStyle();
        EXPECT_EQ(c.style, bs.style);
        EXPECT_DOUBLE_EQ(c.hr, bs.horz_radius);
        EXPECT_DOUBLE_EQ(c.vr, bs.vert_radius);
        EXPECT_DOUBLE_EQ(c.width, bs.width);
        EXPECT_EQ(c.dash, bs.dash);
    }
}

TEST(AnnotTest, SetBorderStyleWritesBothForms) {
    plx::test::AnnotDoc doc;
    Annot annot(doc.Dict("<< /Border [0 0 9] >>"));
    Annot::BorderStyle bs;
    bs.style = Annot::BorderStyle::e_dashed;
    bs.horz_radius = 1;
    bs.vert_radius = 2;
    bs.width = 3;
    bs.dash = {3, 2};
    annot.SetBorderStyle(bs);
    // The radii are stored in Border alone, while BS carries the style, which Border can only hint
    // at through its dash array.
    EXPECT_EQ("[1 2 3 [3 2]]", plx::test::Entry(annot.GetSDFObj(), "Border"));
    EXPECT_EQ("<</D[3 2]/S/D/Type/Border/W 3>>", plx::test::Entry(annot.GetSDFObj(), "BS"));
    // Without a dash pattern, the second write must drop the D entry left by the first, and Border
    // shrinks to three elements. A style number outside the known ones is written as solid.
    bs.dash.clear();
    bs.style = 9;
    annot.SetBorderStyle(bs);
    EXPECT_EQ("[1 2 3]", plx::test::Entry(annot.GetSDFObj(), "Border"));
    EXPECT_EQ("<</S/S/Type/Border/W 3>>", plx::test::Entry(annot.GetSDFObj(), "BS"));
}

TEST(AnnotTest, ContentsOfAPopupAreItsParents) {
    plx::test::AnnotDoc doc;
    const int text = doc.Add("<< /Subtype /Text /Contents (note) >>");
    const int popup = doc.Add("<< /Subtype /Popup /Parent 5 0 R /Contents (own) >>");
    const int orphan = doc.Add("<< /Subtype /Popup /Contents (own) >>");
    // Two popups that are each other's parent, and one that is its own.
    const int loop_a = doc.Add("<< /Subtype /Popup /Parent 9 0 R /Contents (a) >>");
    const int loop_b = doc.Add("<< /Subtype /Popup /Parent 8 0 R /Contents (b) >>");
    const int self = doc.Add("<< /Subtype /Popup /Parent 10 0 R /Contents (self) >>");
    doc.Open();
    // The Parent references are fixed numbers counted from 5 for the first object, so loop_a is 8,
    // loop_b is 9 and self is 10. A shift in numbering would make the loops disappear and the test
    // lose its point.
    ASSERT_EQ(9, loop_b);
    EXPECT_EQ("note", Annot(doc.Obj(text)).GetContents().ToUtf8());
    EXPECT_EQ("note", Annot(doc.Obj(popup)).GetContents().ToUtf8());
    EXPECT_EQ("own", Annot(doc.Obj(orphan)).GetContents().ToUtf8());
    // Following parents has to end even in a cycle. From loop_a the answer is the text of its
    // parent, and a popup that is its own parent gives its own text.
    EXPECT_EQ("b", Annot(doc.Obj(loop_a)).GetContents().ToUtf8());
    EXPECT_EQ("self", Annot(doc.Obj(self)).GetContents().ToUtf8());
    EXPECT_EQ(doc.Obj(text), Annots::Popup(doc.Obj(popup)).GetParent().GetSDFObj());
    // A popup without a parent returns an annotation around a null object, so callers have to
    // check it before use.
    EXPECT_EQ(nullptr, Annots::Popup(doc.Obj(orphan)).GetParent().GetSDFObj());
    // Contents that are not a string read as empty text.
    EXPECT_EQ("", Annot(doc.Dict("<< /Contents 5 >>")).GetContents().ToUtf8());
}

TEST(AnnotTest, RotationFromRotateOrMK) {
    plx::test::AnnotDoc doc;
    // A stamp takes its angle from Rotate, cut to a whole number, and ignores MK. A screen
    // annotation does the reverse and reads R in MK.
    EXPECT_EQ(90,
              Annot(doc.Dict("<< /Subtype /Stamp /Rotate 90.7 /MK << /R 180 >> >>")).GetRotation());
    EXPECT_EQ(0, Annot(doc.Dict("<< /Subtype /Stamp >>")).GetRotation());
    EXPECT_EQ(180,
              Annot(doc.Dict("<< /Subtype /Screen /Rotate 90 /MK << /R 180 >> >>")).GetRotation());
    // A value too large for 32 bits is held at the greatest int and does not wrap round.
    EXPECT_EQ(2147483647, Annot(doc.Dict("<< /Rotate 30000000000 >>")).GetRotation());
    Annot widget(doc.Dict("<< /Subtype /Widget /Rotate 90 >>"));
    EXPECT_EQ(0, widget.GetRotation());
    // Asking a widget for its rotation is not a pure read: afterwards the dictionary has an empty
    // MK entry.
    EXPECT_EQ("<<>>", plx::test::Entry(widget.GetSDFObj(), "MK"));
}

TEST(AnnotTest, PageAndItsRotation) {
    plx::test::AnnotDoc doc;
    const int on_page = doc.Add("<< /Subtype /Text /P 3 0 R >>");
    const int no_page = doc.Add("<< /Subtype /Text /P 7 >>");
    doc.Open("/Rotate 270");
    EXPECT_TRUE(Annot(doc.Obj(on_page)).HasPage());
    // Page rotation is counted in quarter turns, so 270 degrees gives 3.
    EXPECT_EQ(3, Annot(doc.Obj(on_page)).GetPageRotation());
    // P has to lead to a page. A plain number there counts as having no page, and the rotation is
    // then 0 although the document's only page is rotated.
    EXPECT_FALSE(Annot(doc.Obj(no_page)).HasPage());
    EXPECT_EQ(0, Annot(doc.Obj(no_page)).GetPageRotation());
}

// Typed objects are owned through the base (the factory's unique_ptr<Annot>).
static_assert(std::has_virtual_destructor_v<Annot>);

} // namespace
