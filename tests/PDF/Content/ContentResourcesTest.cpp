/*
 * Tests name lookup through a stack of resource dictionaries, where the level pushed last is asked
 * first and outer ones answer for what it lacks. The fixture builds a small document with page and
 * form resources; the tests push some of them and compare the objects returned by identity. Find
 * reports a miss as null, while the typed getters raise, fall back or return null.
 */
#include "PDF/Content/ContentResources.h"

#include <gtest/gtest.h>

#include <string>

#include "PDF/PdfFile.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Number.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Obj.h"
#include "SDF/SDFDoc.h"
#include "Support/PdfBuilder.h"
#include "Support/Raises.h"

namespace {

using plx::PDF::ContentResources;
using plx::test::PdfBuilder;
using plx::test::PdfFile;

// Object 3: the page's resources, 4: a form's resources; fonts 5 and 6, XObjects 7 and 8.
class ContentResourcesTest : public ::testing::Test {
protected:
    ContentResourcesTest() {
        PdfBuilder b;
        b.Add("<< /Type /Catalog /Pages 2 0 R >>");
        b.Add("<< /Type /Pages /Kids [] /Count 0 >>");
        // F1 is defined here and in the form, with different fonts, so a lookup shows which level
        // answered; F2 exists only here.
        b.Add("<< /Font << /F1 5 0 R /F2 5 0 R >> /XObject << /Im0 7 0 R >> "
              "/Pattern << /P0 7 0 R >> >>");
        b.Add("<< /Font << /F1 6 0 R >> /XObject << /Fm0 8 0 R >> /Properties 9 >>");
        b.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
        b.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Symbol >>");
        b.Add("<< /Subtype /Image >>");
        b.Add("<< /Subtype /Form >>");
        m_file = std::make_unique<PdfFile>(b.Build("/Root 1 0 R"));
        m_res.SetDoc(&m_file->Doc().GetDocImpl());
    }
    plx::SDF::Obj* Obj(uint32_t num) { return m_file->Doc().GetSDFDoc().GetObj(num); }

    // Declared before m_res, so the document is destroyed after the resources that were given a
    // pointer to it.
    std::unique_ptr<PdfFile> m_file;
    ContentResources m_res;
};

TEST_F(ContentResourcesTest, InnermostLevelFirstThenOutward) {
    m_res.Push(Obj(3));
    m_res.Push(Obj(4));
    // -2 is neither a level nor the -1 of a miss, so a result that Find failed to write would
    // show.
    int32_t level = -2;
    EXPECT_TRUE(Obj(6)->IsIdentical(m_res.Find(plx::SDF::e_Font, "F1", &level)));
    // Levels count from the outermost: the page is 0, the form 1.
    EXPECT_EQ(1, level);
    EXPECT_TRUE(Obj(5)->IsIdentical(m_res.Find(plx::SDF::e_Font, "F2", &level)));
    EXPECT_EQ(0, level);
    EXPECT_EQ(nullptr, m_res.Find(plx::SDF::e_Font, "F9", &level));
    EXPECT_EQ(-1, level);
    // Leaving the form forgets what was learnt there.
    m_res.Pop();
    EXPECT_TRUE(Obj(5)->IsIdentical(m_res.Find(plx::SDF::e_Font, "F1", &level)));
    EXPECT_EQ(0, level);
}

TEST_F(ContentResourcesTest, LevelsWithoutResourcesAreSkipped) {
    m_res.Push(Obj(3));
    m_res.Push(nullptr);
    EXPECT_TRUE(Obj(7)->IsIdentical(m_res.GetXObject("Im0")));
    // P0 refers to the image, object 7: the lookup goes by category and name and does not check
    // what it finds.
    EXPECT_TRUE(Obj(7)->IsIdentical(m_res.GetPattern("P0", nullptr)));
}

TEST_F(ContentResourcesTest, MissingRequiredResourcesRaise) {
    m_res.Push(Obj(3));
    EXPECT_RAISES(m_res.GetXObject("Nope"), "res", "Missing resource");
    EXPECT_RAISES(m_res.GetShading("Sh0"), "res", "Missing resource");
    EXPECT_RAISES(m_res.GetPattern("P9", nullptr), "res", "Missing resource");
    EXPECT_RAISES(m_res.GetColorSpace("CS0", true), "res", "Missing resource");
    EXPECT_EQ(nullptr, m_res.GetColorSpace("CS0", false));
}

TEST_F(ContentResourcesTest, MissingFontFallsBackToTheDocumentDefault) {
    m_res.Push(Obj(3));
    plx::SDF::Obj* fallback = m_res.GetFont("F9");
    ASSERT_NE(nullptr, fallback);
    EXPECT_STREQ("Helvetica", fallback->FindObj(plx::SDF::e_BaseFont)->GetName());
    // A different missing name gets the same object, so the fallback is not made anew for each
    // name.
    EXPECT_EQ(fallback, m_res.GetFont("F10"));
    // Without SetDoc there is no document to supply a default font, so the miss raises.
    ContentResources no_doc;
    no_doc.Push(Obj(3));
    EXPECT_RAISES(no_doc.GetFont("F9"), "res", "Missing resource");
}

// A resource dictionary or category that is no dictionary defines nothing: the names are
// looked for further out.
TEST_F(ContentResourcesTest, LevelOrCategoryThatIsNoDictionaryIsPassedOver) {
    m_res.Push(Obj(3));
    m_res.Push(Obj(4)); // its /Properties is a number
    EXPECT_EQ(nullptr, m_res.Find(plx::SDF::e_Properties, "MC0"));
    plx::SDF::Number five(5);
    m_res.Push(&five); // a number where a resource dictionary should be
    EXPECT_TRUE(Obj(7)->IsIdentical(m_res.GetXObject("Im0")));
}

} // namespace
