/*
 * Generates the appearance of a text field and checks the stream that ends up under /AP /N: its
 * operators, their order, its box and its matrix. OpenField adds the field and the form's
 * resources to m_doc and opens the document, Generate runs the field code and decodes the result,
 * and Normal and Entry look at the dictionary. Objects a test adds before OpenField take the first
 * free numbers and push the field further on, which matters wherever a test writes a reference by
 * hand. Tests with several cases start each from a new ContentDoc.
 */
#include "PDF/Field.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "PDF/FormTesting.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace {

using plx::PDF::Field;

// The value "new" as the composite font that stands in for Helvetica shows it.
const std::string kNew = "(\\000n\\000e\\000w) Tj";

// Text-field appearances: a field merged with its widget (object 5), Rect 0 0 100 20 unless
// the test says otherwise, DA in Helvetica from the form's /DR.
class FieldAppearanceTest : public plx::test::FormTest {
protected:
    // The field is m_field, its form's /DR the object after it.
    void OpenField(const std::string& entries, const std::string& page_extra = "") {
        // The number is kept because it varies: 5 when nothing was added before, 6 after one
        // stream.
        m_field = m_doc.Add("<< /Subtype /Widget /FT /Tx /T (t) /P 3 0 R /DA (/Helv 10 Tf 0 g) " +
                            entries + " >>");
        const int dr = m_doc.Add(
            "<< /Font << /Helv << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>");
        Open("<< /Fields [" + Ref(m_field) + "] /DR " + Ref(dr) + " >>", "", "<< >>", page_extra);
    }
    // Follows /AP and /N without checking for null, so it may be called only when the field has an
    // appearance.
    plx::SDF::Obj* Normal() {
        return Obj(m_field)->FindObj(plx::SDF::e_AP)->FindObj(plx::SDF::e_N);
    }
    // Returns the decoded normal appearance, which must exist after the call.
    std::string Generate() {
        Field(Obj(m_field)).GenerateTextAppearance();
        return Decoded(Normal());
    }
    // Shows an array of numbers as text, for example "0 0 100 20". A missing entry and one that is
    // not an array both give "". The stream prints 1 as "1", where std::to_string would give
    // "1.000000".
    std::string Entry(plx::SDF::Obj* dict, plx::SDF::PredefinedName key) {
        plx::SDF::Obj* value = dict->FindObj(key);
        if (!value) return "";
        std::string text;
        for (size_t i = 0; value->IsArray() && i < value->Size(); ++i) {
            if (i) text += ' ';
            std::ostringstream number;
            number << value->GetAt(i)->GetNumber();
            text += number.str();
        }
        return text;
    }

    int m_field = 0;
};

// Each position is compared with the next, so a missing operator in the middle, being npos, fails
// against the one after it. EMC has none after it and would pass as npos; the count of one covers
// that.
TEST_F(FieldAppearanceTest, FreshAppearanceHoldsFrameAndTextBlock) {
    OpenField("/Rect [0 0 100 20] /V (Hi) /MK << /BG [1] >>");
    const std::string content = Generate();
    const size_t frame = content.find(" re\nf");
    const size_t bmc = content.find("/Tx BMC");
    const size_t bt = content.find("BT\n");
    const size_t run = content.find("Tj");
    const size_t et = content.find("ET\n");
    const size_t emc = content.find("EMC");
    ASSERT_NE(std::string::npos, frame) << content;
    EXPECT_LT(frame, bmc) << content;
    EXPECT_LT(bmc, bt) << content;
    EXPECT_LT(bt, run) << content;
    EXPECT_LT(run, et) << content;
    EXPECT_LT(et, emc) << content;
    EXPECT_EQ(1u, Count(content, "EMC")) << content;
    EXPECT_EQ("0 0 100 20", Entry(Normal(), plx::SDF::e_BBox));
    EXPECT_EQ("1 0 0 1 0 0", Entry(Normal(), plx::SDF::e_Matrix));
    // The value is a string and gets laid out, so the marker of a fresh appearance must be gone.
    EXPECT_FALSE(Obj(m_field)->FindObj(plx::SDF::e__quillo_default_AP));
}

// The fresh appearance is read back and replaced: it is not left in the document.
TEST_F(FieldAppearanceTest, FreshAppearanceIsNotLeftBehind) {
    OpenField("/Rect [0 0 100 20] /V (Hi)");
    Generate();
    plx::SDF::DocImpl& impl = *m_doc.Doc().GetSDFDoc().GetImpl();
    int blocks = 0;
    // Number 0 heads the list of free objects, so the walk starts at 1. Unused and free entries
    // are passed over before anything is decoded.
    for (uint32_t num = 1; num < impl.GetXRef().Size(); ++num) {
        plx::SDF::Indirect* entry = impl.GetObj(num);
        if (!entry || entry->IsFree() || !entry->IsStream()) continue;
        if (Decoded(entry).find("/Tx BMC") != std::string::npos) ++blocks;
    }
    // A second block would be the intermediate appearance still sitting in the document. The next
    // check makes sure the one found is the one the field uses.
    EXPECT_EQ(1, blocks);
    EXPECT_NE(std::string::npos, Decoded(Normal()).find("/Tx BMC"));
}

// The old drawing is kept while its /BBox agrees with the widget's size; a width of 100.02 against
// 100 is already enough to start afresh. The old text goes in both cases.
TEST_F(FieldAppearanceTest, OldContentAroundTheTextBlockStays) {
    const std::string old = "q 1 0 0 rg 0 0 10 10 re f Q /Tx BMC BT /Helv 10 Tf (old) Tj ET EMC";
    struct Case {
        const char* bbox;
        bool kept;
    } cases[] = {{"[0 0 100 20]", true}, {"[0 0 100.02 20]", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bbox);
        m_doc = plx::test::ContentDoc();
        // The stream becomes object 5, the field 6 and the form's /DR 7, so /Resources points at
        // an object that OpenField is yet to add.
        m_doc.AddStream(std::string("/BBox ") + c.bbox + " /Resources 7 0 R", old);
        OpenField("/Rect [0 0 100 20] /V (new) /AP << /N 5 0 R >>");
        const std::string content = Generate();
        EXPECT_EQ(c.kept, content.find("1 0 0 rg") != std::string::npos) << content;
        EXPECT_EQ(c.kept, content.find("q\n") != std::string::npos) << content;
        EXPECT_EQ(std::string::npos, content.find("(old)")) << content;
        EXPECT_NE(std::string::npos, content.find(kNew)) << content;
        // Holds for kept and for fresh content alike: replacing the block must not leave an
        // unpaired marked-content operator.
        EXPECT_EQ(Count(content, "BMC"), Count(content, "EMC")) << content;
    }
}

TEST_F(FieldAppearanceTest, MarkedContentStaysBalanced) {
    // An EMC after a skipped BMC, a stray EMC, and a Tx block that is never closed.
    m_doc.AddStream("/BBox [0 0 100 20]", "/Other BMC 0 0 5 5 re f EMC EMC /Tx BMC BT (old) Tj ET");
    OpenField("/Rect [0 0 100 20] /V (new) /AP << /N 5 0 R >>");
    const std::string content = Generate();
    EXPECT_EQ(1u, Count(content, "BMC")) << content;
    EXPECT_EQ(1u, Count(content, "EMC")) << content;
    // The first EMC comes after the text block's start, so neither of the two that stood before it
    // in the old content was copied.
    EXPECT_LT(content.find("/Tx BMC"), content.find("EMC")) << content;
}

// The old appearance's names are found in the field's own /DR as well as in the form's.
TEST_F(FieldAppearanceTest, OldAppearanceReadsTheFieldsResourcesToo) {
    const int image = m_doc.AddStream(
        "/Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", "a");
    // The old stream has no /Resources of its own and the form's /DR has just a font, so /Im0 can
    // be found nowhere but in the field's /DR.
    const int old = m_doc.AddStream("/BBox [0 0 100 20]", "/Im0 Do /Tx BMC EMC");
    OpenField("/Rect [0 0 100 20] /V (new) /AP << /N " + Ref(old) + " >> /DR << /XObject << /Im0 " +
              Ref(image) + " >> >>");
    const std::string content = Generate();
    // If the image were not found, Do would be missing and its position npos, which fails here.
    EXPECT_LT(content.find("Do\n"), content.find("/Tx BMC")) << content;
    EXPECT_NE(std::string::npos, content.find(kNew)) << content;
    plx::SDF::Obj* xobjects =
        Normal()->FindObj(plx::SDF::e_Resources)->FindObj(plx::SDF::e_XObject);
    ASSERT_TRUE(xobjects);
    EXPECT_EQ(1u, xobjects->Size());
}

// With no /Tx block to replace, the old drawing stays as it is and the new block follows it.
TEST_F(FieldAppearanceTest, AppearanceWithoutTextBlockGetsOneAtTheEnd) {
    m_doc.AddStream("/BBox [0 0 100 20]", "0 0 5 5 re f");
    OpenField("/Rect [0 0 100 20] /V (new) /AP << /N 5 0 R >>");
    const std::string content = Generate();
    EXPECT_LT(content.find(" re\nf"), content.find("/Tx BMC")) << content;
    EXPECT_LT(content.find("/Tx BMC"), content.find(kNew)) << content;
    EXPECT_NE(std::string::npos, content.find("EMC")) << content;
}

TEST_F(FieldAppearanceTest, RotationOfTheWidgetAndOfThePage) {
    OpenField("/Rect [0 0 100 20] /V (x) /MK << /R 90 >>");
    Generate();
    // After a quarter turn the text is laid out in a box 20 wide and 100 high, and the matrix
    // turns that box back to 100 by 20.
    EXPECT_EQ("0 1 -1 0 20 0", Entry(Normal(), plx::SDF::e_Matrix));
    EXPECT_EQ("0 0 20 100", Entry(Normal(), plx::SDF::e_BBox));

    m_doc = plx::test::ContentDoc();
    OpenField("/Rect [0 0 100 20] /V (x)", "/Rotate 90");
    Generate();
    // Turning the page does not turn the appearance. The field does gain an /MK dictionary, but an
    // empty one without /R.
    plx::SDF::Obj* mk = Obj(m_field)->FindObj(plx::SDF::e_MK);
    ASSERT_TRUE(mk);
    EXPECT_EQ(0u, mk->Size());
    EXPECT_EQ("1 0 0 1 0 0", Entry(Normal(), plx::SDF::e_Matrix));
}

// Laying out a value removes the marker. A missing value, a string and an array count as laid out;
// a name or a number does not, and the marker stays.
TEST_F(FieldAppearanceTest, MarkerGoesWithValuesThatAreLaidOut) {
    struct Case {
        const char* value;
        bool marker;
    } cases[] = {
        {"", false}, {"/V (s)", false}, {"/V [(a)]", false}, {"/V /N", true}, {"/V 3", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        m_doc = plx::test::ContentDoc();
        OpenField(std::string("/Rect [0 0 100 20] ") + c.value);
        Generate();
        EXPECT_EQ(c.marker, Obj(m_field)->FindObj(plx::SDF::e__quillo_default_AP) != nullptr);
    }
}

TEST_F(FieldAppearanceTest, NoRectangleChangesNothing) {
    // Three numbers do not make a rectangle, so no appearance may be created.
    OpenField("/Rect [0 0 100] /V (x)");
    // Called directly because Generate would go on to read the /AP that must not exist here.
    Field(Obj(m_field)).GenerateTextAppearance();
    EXPECT_FALSE(Obj(m_field)->FindObj(plx::SDF::e_AP));
}

} // namespace
