/*
 * Checks how the element writer adds content to an existing page: behind it, in front of it or
 * instead of it. After OpenDoc, a test begins the writer on the page, puts elements and ends it,
 * mostly through Place, which returns the new content stream. It then inspects the page's
 * Contents, the decoded streams and the resources. The writer has to keep old and new content from
 * affecting each other, which it does with q and Q, and marker keys on the streams record that a
 * page has been wrapped.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "PDF/WriterTesting.h"
#include "SDF/Objects/Indirect.h"
#include "Support/Raises.h"

namespace {

using plx::PDF::Element;
using plx::PDF::ElementWriter;
using plx::PDF::Page;
using plx::SDF::Name;
using plx::SDF::Obj;

// A missing key counts the same as false. If the key is present, its value has to be a boolean.
bool Marked(Obj* stream, const char* key) {
    const Obj* value = stream->FindObj(Name(key));
    return value && value->GetBool();
}

class ElementWriterPageTest : public plx::test::WriterTest {
protected:
    // Writes one rectangle into the page with `placement`.
    Obj* Place(ElementWriter::Placement placement) {
        m_writer.Begin(m_doc.Page(), placement);
        Put(m_builder.CreateRect(1, 2, 3, 4));
        return m_writer.End();
    }
    // Looked up afresh on each call, because a placement can turn the single stream into an array.
    // Null when the page has no Contents.
    Obj* Contents() { return m_doc.Page().GetSDFObj()->FindObj(plx::SDF::e_Contents); }
};

TEST_F(ElementWriterPageTest, BehindAPageWithoutContents) {
    OpenDoc();
    m_doc.Page().GetSDFObj()->Erase(plx::SDF::e_Contents);
    // With nothing to combine it with, the new stream becomes Contents directly, without an array.
    Obj* added = Place(ElementWriter::e_behind);
    EXPECT_EQ(added, Contents());
    EXPECT_EQ(" q\n1 2 3 4  re\nn\n Q ", Decoded(added));
    EXPECT_STREQ("FlateDecode", added->FindObj(plx::SDF::e_Filter)->GetName());
}

TEST_F(ElementWriterPageTest, BehindAStreamAndInFrontOfAnArray) {
    OpenDoc("0 0 5 5 re f");
    Obj* old = Contents();
    // Later streams paint over earlier ones, so content placed behind goes first.
    Obj* behind = Place(ElementWriter::e_behind);
    ASSERT_TRUE(Contents()->IsArray());
    ASSERT_EQ(2u, Contents()->Size());
    EXPECT_EQ(behind, Contents()->GetAt(0));
    EXPECT_EQ(old, Contents()->GetAt(1));

    // An array gets the q and Q streams around it, then the new content.
    Obj* front = Place(ElementWriter::e_in_front);
    // The two entries grow to five: q, behind, old, Q, front. The earlier streams keep their order
    // between the added pair.
    ASSERT_EQ(5u, Contents()->Size());
    EXPECT_TRUE(Marked(Contents()->GetAt(0), "_q"));
    EXPECT_EQ(" q ", Decoded(Contents()->GetAt(0)));
    EXPECT_EQ(behind, Contents()->GetAt(1));
    EXPECT_TRUE(Marked(Contents()->GetAt(3), "_Q"));
    EXPECT_EQ(front, Contents()->GetAt(4));
    EXPECT_TRUE(Marked(front, "_qQ"));
}

TEST_F(ElementWriterPageTest, InFrontWrapsTheOldContentOnce) {
    OpenDoc("q q 0 0 5 5 re f");
    Obj* old = Contents();
    Obj* first = Place(ElementWriter::e_in_front);
    // The two q left open by the old content are closed before the new content's own q.
    EXPECT_EQ(" Q\n Q\n q\n1 2 3 4  re\nn\n Q ", Decoded(first));
    ASSERT_TRUE(Contents()->IsArray());
    ASSERT_EQ(4u, Contents()->Size());
    EXPECT_EQ(" q ", Decoded(Contents()->GetAt(0)));
    EXPECT_TRUE(Marked(Contents()->GetAt(0), "_q"));
    EXPECT_EQ(old, Contents()->GetAt(1));
    EXPECT_EQ(" Q ", Decoded(Contents()->GetAt(2)));
    EXPECT_TRUE(Marked(Contents()->GetAt(2), "_Q"));
    EXPECT_EQ(first, Contents()->GetAt(3));
    EXPECT_TRUE(Marked(first, "_qQ"));

    // A wrapped page is neither scanned nor wrapped again.
    Obj* second = Place(ElementWriter::e_in_front);
    // No closing Q comes first this time, as the first placement has already balanced the old
    // content, and the array grows by the one new stream.
    EXPECT_EQ(" q\n1 2 3 4  re\nn\n Q ", Decoded(second));
    ASSERT_EQ(5u, Contents()->Size());
    EXPECT_EQ(second, Contents()->GetAt(4));

    // The whole page reads back with balanced states: both rectangles and the old one.
    m_reader.Begin(m_doc.Page());
    // The reader reports q as a group begin and Q as a group end. The streams hold five of each:
    // the wrapping pair, the two q of the old content with the two Q that close them, and one pair
    // for either new stream.
    int paths = 0, depth = 0;
    while (Element* el = m_reader.Next()) {
        if (el->GetType() == Element::e_path) ++paths;
        if (el->GetType() == Element::e_group_begin) ++depth;
        if (el->GetType() == Element::e_group_end) --depth;
    }
    EXPECT_EQ(3, paths);
    EXPECT_EQ(0, depth);
}

TEST_F(ElementWriterPageTest, CoordinatesFollowTheVisiblePage) {
    struct Case {
        const char* page_extra;
        const char* start;
    };
    // The writer's origin is the lower left corner of the visible page. A crop box starting at 10,
    // 20 therefore needs a translation by 10 20, while one starting at 0, 0 needs no cm, whatever
    // its size.
    const Case cases[] = {
        {"", " q\n1 2"},
        {"/CropBox [0 0 300 400]", " q\n1 2"},
        {"/CropBox [10 20 300 400]", " q\n1 0 0 1 10 20 cm\n1 2"},
        // A crop box outside the media box is used as read; one of no width is not.
        {"/CropBox [700 0 800 100]", " q\n1 0 0 1 700 0 cm\n1 2"},
        {"/CropBox [10 20 10 400]", " q\n1 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page_extra);
        // A placement alters the page, so the cases do not share a document.
        m_doc = plx::test::ContentDoc();
        OpenDoc("", "<< >>", c.page_extra);
        m_doc.Page().GetSDFObj()->Erase(plx::SDF::e_Contents);
        const std::string text = Decoded(Place(ElementWriter::e_behind));
        EXPECT_EQ(0u, text.find(c.start)) << text;
    }

    // A turned page: the inverse of its default matrix.
    m_doc = plx::test::ContentDoc();
    OpenDoc("", "<< >>", "/Rotate 90");
    m_doc.Page().GetSDFObj()->Erase(plx::SDF::e_Contents);
    const std::string text = Decoded(Place(ElementWriter::e_behind));
    double m[6];
    ASSERT_EQ(6, std::sscanf(text.c_str(), " q\n%lf %lf %lf %lf %lf %lf cm", &m[0], &m[1], &m[2],
                             &m[3], &m[4], &m[5]))
        << text;
    const plx::Common::Matrix2D inverse =
        plx::PDF::IMPL_PLX_PageGetDefaultMatrix(m_doc.Page().GetSDFObj(), m_doc.Page().GetCropBox())
            .Inverse();
    // The order of the cm operands: the four scale and rotation values, then the horizontal and
    // vertical shift.
    const double expected[] = {inverse.m_a, inverse.m_b, inverse.m_c,
                               inverse.m_d, inverse.m_h, inverse.m_v};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(expected[i], m[i], 1e-9) << i;
    // Guards the comparison itself: the turned page must need a shift as well as a rotation.
    EXPECT_NE(0, expected[4] + expected[5]);
}

TEST_F(ElementWriterPageTest, InsteadReplacesContentsAndResources) {
    OpenDoc("0 0 5 5 re f", "<< /Font << /F0 5 0 R >> >>");
    // The old content is gone, so there is nothing to shield and the new stream has no q and Q
    // around it. The old F0 goes too, because the page now uses the writer's own resource
    // dictionary.
    Obj* added = Place(ElementWriter::e_instead);
    EXPECT_EQ(added, Contents());
    EXPECT_EQ("1 2 3 4  re\nn\n", Decoded(added));
    Obj* resources = m_doc.Page().GetSDFObj()->FindObj(plx::SDF::e_Resources);
    EXPECT_EQ(m_writer.GetImpl().GetResources(), resources);
    EXPECT_EQ(nullptr, resources->FindObj(plx::SDF::e_Font));
}

TEST_F(ElementWriterPageTest, NewResourcesJoinThePagesOwnAfterItsNames) {
    const int a = m_doc.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
    const int b = m_doc.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>");
    const int c = m_doc.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    OpenDoc("", "<< /Font << /F0 " + std::to_string(a) + " 0 R /F1 " + std::to_string(b) +
                    " 0 R >> >>");
    m_doc.Page().GetSDFObj()->Erase(plx::SDF::e_Contents);
    m_writer.Begin(m_doc.Page(), ElementWriter::e_behind);
    // Font b is already on the page as F1 and is not added again. Font c is new and becomes F2,
    // since F0 and F1 are taken, which leaves three fonts in the page's dictionary.
    Put(m_builder.CreateTextBegin(FontAt(b), 9));
    Put(m_builder.CreateTextBegin(FontAt(c), 9));
    Put(m_builder.CreateTextEnd());
    // A font the page has keeps its name; a new one continues after the names taken.
    EXPECT_EQ(" q\n/F1 9 Tf\nBT\n/F2 9 Tf\nBT\nET\n Q ", Decoded(m_writer.End()));
    Obj* fonts = m_doc.Page().GetResourceDict()->FindObj(plx::SDF::e_Font);
    EXPECT_EQ(3u, fonts->Size());
    EXPECT_EQ(m_doc.Obj(c), fonts->FindObj(Name("F2")));
}

TEST_F(ElementWriterPageTest, ResourcesGoWhereThePageFindsThem) {
    const int font = m_doc.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
    OpenDoc();
    Obj* page = m_doc.Page().GetSDFObj();
    page->Erase(plx::SDF::e_Resources);
    // No resources anywhere: the page gets its own at once.
    m_writer.Begin(m_doc.Page(), ElementWriter::e_behind);
    // Checked before End, since the dictionary has to exist as soon as Begin returns.
    Obj* own = page->FindObj(plx::SDF::e_Resources);
    ASSERT_NE(nullptr, own);
    EXPECT_TRUE(own->IsIndirect());
    m_writer.End();

    // Resources inherited from the page tree receive the new ones there.
    page->Erase(plx::SDF::e_Resources);
    Obj* inherited = m_doc.Obj(2)->PutDict(plx::SDF::e_Resources);
    m_writer.Begin(m_doc.Page(), ElementWriter::e_in_front);
    Put(m_builder.CreateTextBegin(FontAt(font), 9));
    Put(m_builder.CreateTextEnd());
    m_writer.End();
    // The page must not gain a dictionary of its own here: it would hide the inherited one, and
    // names the old content relies on would no longer be found.
    EXPECT_EQ(nullptr, page->FindObj(plx::SDF::e_Resources));
    ASSERT_NE(nullptr, inherited->FindObj(plx::SDF::e_Font));
    EXPECT_EQ(1u, inherited->FindObj(plx::SDF::e_Font)->Size());
}

TEST_F(ElementWriterPageTest, InvalidPageRaises) {
    OpenDoc();
    // A default-constructed Page refers to no page, so Begin has to raise instead of starting a
    // content.
    EXPECT_RAISES(m_writer.Begin(Page(), ElementWriter::e_behind), "m_page", "");
}

} // namespace
