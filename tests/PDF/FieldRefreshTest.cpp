#include <gtest/gtest.h>

#include <string>

#include "PDF/FormTesting.h"
#include "PDF/PDFDoc.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace {

// The regeneration that a document's form asks for with /NeedAppearances true.
class FieldRefreshTest : public plx::test::FormTest {
protected:
    // Opens a form of `fields` (objects from 5) with a /DR of Helvetica as the last object.
    void OpenForm(const std::vector<std::string>& fields, const std::string& extra = "") {
        std::string refs;
        for (const std::string& field : fields) refs += Ref(m_doc.Add(field)) + " ";
        const int dr = m_doc.Add(
            "<< /Font << /Helv << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>");
        Open("<< /Fields [" + refs + "] /DR " + Ref(dr) + " /NeedAppearances true " + extra +
             " >>");
    }
    plx::SDF::Obj* Form() {
        return m_doc.Doc().GetDocImpl().GetRoot()->FindObj(plx::SDF::e_AcroForm);
    }
    bool StillAsks() { return Form()->FindObj(plx::SDF::e_NeedAppearances)->GetBool(); }
    plx::SDF::Obj* Normal(int num) {
        plx::SDF::Obj* ap = Obj(num)->FindObj(plx::SDF::e_AP);
        return ap ? ap->FindObj(plx::SDF::e_N) : nullptr;
    }
};

TEST_F(FieldRefreshTest, FormThatAsksGetsAppearancesAndStopsAsking) {
    OpenForm({"<< /Subtype /Widget /FT /Tx /T (t) /Rect [0 0 100 20] /V (hello) "
              "/DA (/Helv 10 Tf 0 g) >>",
              "<< /Subtype /Widget /FT /Btn /T (c) /Rect [0 0 20 20] /V /Yes >>"},
             "/XFA [(x)]");
    m_doc.Doc().RefreshFieldAppearances();
    EXPECT_FALSE(StillAsks());
    EXPECT_FALSE(Form()->FindObj(plx::SDF::e_XFA));
    ASSERT_TRUE(Normal(5) && Normal(5)->IsStream());
    EXPECT_NE(std::string::npos, Decoded(Normal(5)).find("Tj"));
    ASSERT_TRUE(Normal(6) && Normal(6)->IsDict());
    EXPECT_TRUE(Normal(6)->FindObj(plx::SDF::Name("Yes")));
    EXPECT_TRUE(Normal(6)->FindObj(plx::SDF::e_Off));
    EXPECT_STREQ("Yes", Obj(6)->FindObj(plx::SDF::e_AS)->GetName());
}

TEST_F(FieldRefreshTest, FormWithoutFieldsStopsAsking) {
    OpenForm({});
    m_doc.Doc().RefreshFieldAppearances();
    EXPECT_FALSE(StillAsks());
}

TEST_F(FieldRefreshTest, FailedRegenerationKeepsAskingAndRaisesNothing) {
    // A terminal field without /Subtype cannot be taken as a widget: both attempts fail, and
    // the widget after it is left without the appearance that the retry removed.
    OpenForm({"<< /FT /Tx /T (nowidget) /V (x) >>",
              "<< /Subtype /Widget /FT /Tx /T (t) /Rect [0 0 100 20] /V (y) /AP << /N 7 0 R >> "
              ">>"});
    m_doc.Doc().RefreshFieldAppearances();
    EXPECT_TRUE(StillAsks());
    EXPECT_FALSE(Obj(6)->FindObj(plx::SDF::e_AP));
}

TEST_F(FieldRefreshTest, FailedRegenerationErasesTheAppearancesOfEveryKid) {
    // 5 cannot be refreshed; 6 has three nameless kids (7 to 9); 10 has no type, and of its
    // kids 11 has none of its own while 12 has one, which makes both of them its widgets.
    OpenForm({"<< /FT /Tx /T (nowidget) /V (x) >>",
              "<< /FT /Tx /T (p) /Kids [7 0 R 8 0 R 9 0 R] >>",
              "<< /Subtype /Widget /Parent 6 0 R /Rect [0 0 9 9] /AP << /N 13 0 R >> >>",
              "<< /Subtype /Widget /Parent 6 0 R /Rect [0 0 9 9] /AP << /N 13 0 R >> >>",
              "<< /Subtype /Widget /Parent 6 0 R /Rect [0 0 9 9] /AP << /N 13 0 R >> >>",
              "<< /T (q) /Kids [11 0 R 12 0 R] >>",
              "<< /Subtype /Widget /Parent 10 0 R /Rect [0 0 9 9] /AP << /N 13 0 R >> >>",
              "<< /Subtype /Widget /Parent 10 0 R /FT /Tx /Rect [0 0 9 9] /AP << /N 13 0 R >> >>"});
    // The form lists 5, 6 and 10 only.
    Form()->Erase(plx::SDF::e_Fields);
    plx::SDF::Obj* fields = Form()->PutArray(plx::SDF::e_Fields);
    for (int num : {5, 6, 10}) fields->PushBack(Obj(num));
    m_doc.Doc().RefreshFieldAppearances();
    EXPECT_TRUE(StillAsks());
    for (int num : {7, 8, 9, 11, 12}) {
        SCOPED_TRACE(num);
        EXPECT_FALSE(Obj(num)->FindObj(plx::SDF::e_AP));
    }
}

TEST_F(FieldRefreshTest, DocumentThatRecordsIssuesIsLeftAlone) {
    OpenForm({"<< /Subtype /Widget /FT /Tx /T (t) /Rect [0 0 100 20] /V (hello) >>"});
    m_doc.Doc().GetDocImpl().SetIssueLevel(1);
    m_doc.Doc().RefreshFieldAppearances();
    EXPECT_TRUE(StillAsks());
    EXPECT_FALSE(Obj(5)->FindObj(plx::SDF::e_AP));
}

} // namespace
