/*
 * Checks document-level behaviour, mostly on small files built in memory: page counts, repair of
 * the trailer's /Root, default objects, page numbering, optional content groups and form
 * appearances. Where a test needs damage, it edits the bytes before opening the file or changes
 * objects through the document afterwards, then calls the document and looks at the result. The
 * order in which bodies are added to the builder fixes their object numbers, and the expected
 * results depend on them. Page numbers start at 1, and 0 means that no number was found.
 */
#include "PDF/PDFDoc.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Common/UString.h"
#include "PDF/DocDefaults.h"
#include "PDF/PdfFile.h"
#include "SDF/DocImpl.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Null.h"
#include "SDF/Objects/Obj.h"
#include "SDF/SDFDoc.h"
#include "Support/PdfBuilder.h"
#include "Support/Raises.h"

namespace {

using plx::PDF::Page;
using plx::PDF::PageIterator;
using plx::test::PdfBuilder;
using plx::test::PdfFile;

// Objects come out as 1 the catalog, 2 the page tree and 3 to 5 its pages. Both arguments are raw
// dictionary text, and count is the whole entry, key included.
std::string ThreePages(const std::string& count = "/Count 3", const std::string& catalog = "") {
    PdfBuilder b;
    b.Add("<< /Type /Catalog /Pages 2 0 R " + catalog + " >>");
    b.Add("<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] " + count + " >>");
    for (int i = 0; i < 3; ++i) b.Add("<< /Type /Page /Parent 2 0 R >>");
    b.Add("<< /Type /Page >>"); // 6: a page outside the tree
    return b.Build("/Root 1 0 R");
}

TEST(PDFDocTest, OpeningAMissingFileRaises) {
    EXPECT_RAISES_MSG(plx::PDF::PDFDoc(plx::UString(std::string("/nonexistent/a.pdf"))),
                      "File does not exist.");
}

TEST(PDFDocTest, PageCountIsTheTruncatedSaturatedCount) {
    struct Case {
        const char* count;
        int32_t expected;
    };
    // A fraction is cut off, not rounded, so 12.9 gives 12. The lowest value is written as a
    // subtraction because 2147483648 does not fit a 32-bit int before the minus is applied.
    const Case cases[] = {
        {"", 1},
        {"/Count 3", 3},
        {"/Count 12.9", 12},
        {"/Count 0", 0},
        {"/Count 99999999999", 2147483647},
        {"/Count -99999999999", -2147483647 - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        PdfFile f(ThreePages(c.count));
        EXPECT_EQ(c.expected, f->GetPageCount());
    }
    PdfFile empty(ThreePages("/Count 0"));
    EXPECT_TRUE(empty->PageBegin() == empty->PageEnd());
    PdfFile named(ThreePages("/Count /Three"));
    EXPECT_THROW(named->GetPageCount(), plx::Common::Exception);
}

TEST(PDFDocTest, RepairRootPicksTheFirstCatalogWithPages) {
    PdfBuilder b;
    b.Add("<< /Type /Pages /Kids [6 0 R] /Count 1 >>"); // 1
    b.Add("<< /Type /Catalog >>");                      // 2: no /Pages
    b.Add("<< /Type /Catalog /Pages 1 0 R >>");         // 3
    b.Add("<< /Type /Catalog /Pages 1 0 R /N 4 >>");    // 4: damaged below
    b.Add("<< /Type /Catalog /Pages 1 0 R /N 5 >>");    // 5
    b.Add("<< /Type /Page /Parent 1 0 R >>");           // 6
    b.Add("<< /Type /Catalog /Pages 1 0 R /N 7 >>");    // 7
    // The file names 5 as its root, while the repair below must give 3: it takes the
    // lowest-numbered catalog that has /Pages, not the one the file was opened with.
    PdfFile f(b.Build("/Root 5 0 R"));
    plx::SDF::Obj* trailer = f->GetDocImpl().GetTrailer();

    // A /Root that is a dictionary stops the repair, catalog or not.
    trailer->Put(plx::SDF::e_Root, f->GetDocImpl().GetObj(6));
    f->RepairRoot();
    EXPECT_EQ(6u, trailer->FindObj(plx::SDF::e_Root)->GetObjNum());

    // A /Root that is missing or leads to no dictionary is repaired.
    plx::SDF::DocImpl& impl = f->GetDocImpl();
    // The damages run one after another on the same document, each starting from the root repaired
    // after the one before. The last frees object 2 for good.
    const std::function<void()> damages[] = {
        [&] { trailer->Erase(plx::SDF::e_Root); },
        [&] { trailer->PutNumber(plx::SDF::e_Root, 42); },
        [&] { trailer->Put(plx::SDF::e_Root, new plx::SDF::Null()); },
        [&] {
            impl.FreeObj(impl.GetObj(2)); // the catalog without /Pages
            trailer->Put(plx::SDF::e_Root, impl.GetObj(2));
        },
    };
    for (const auto& damage : damages) {
        damage();
        f->RepairRoot();
        EXPECT_EQ(3u, trailer->FindObj(plx::SDF::e_Root)->GetObjNum());
        EXPECT_EQ(1, f->GetPageCount());
    }
}

TEST(PDFDocTest, RepairRootPassesOverDamagedObjects) {
    PdfBuilder b;
    b.Add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.Add("<< /Type /Catalog /Pages 1 0 R >>");
    b.Add("<< /Type /Page /Parent 1 0 R >>");
    b.Add("<< /Type /Catalog /Pages 1 0 R >>");
    std::string pdf = b.Build("/Root 4 0 R");
    // The replacement is also seven characters long, so no later byte moves and the other objects
    // stay where they were. Object 2 can no longer be read as an object, and the repair goes on to
    // 4.
    pdf.replace(pdf.find("2 0 obj"), 7, "2 0 xxx");
    PdfFile f(pdf);
    plx::SDF::Obj* trailer = f->GetDocImpl().GetTrailer();
    trailer->Erase(plx::SDF::e_Root);
    f->RepairRoot();
    EXPECT_EQ(4u, trailer->FindObj(plx::SDF::e_Root)->GetObjNum());
}

TEST(PDFDocTest, WithoutAnyCatalogTheRootStaysMissing) {
    PdfFile f(ThreePages());
    plx::SDF::Obj* trailer = f->GetDocImpl().GetTrailer();
    trailer->Erase(plx::SDF::e_Root);
    // Object 1 is the file's one catalog, so with another /Type no candidate is left and the
    // repair changes nothing. The missing root then surfaces in the page count.
    f->GetDocImpl().GetObj(1)->Put(plx::SDF::e_Type, new plx::SDF::Name("Other"));
    f->RepairRoot();
    EXPECT_EQ(nullptr, trailer->FindObj(plx::SDF::e_Root));
    EXPECT_RAISES_MSG(f->GetPageCount(), "Doc root not found");
}

TEST(PDFDocTest, FileWithoutRootInItsTrailerOpens) {
    PdfBuilder b;
    b.Add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.Add("<< /Type /Catalog /Pages 1 0 R >>");
    b.Add("<< /Type /Page /Parent 1 0 R >>");
    PdfFile f(b.Build(""));
    // The test does not call RepairRoot itself: the pages are found without it.
    EXPECT_EQ(1, f->GetPageCount());
    EXPECT_TRUE((*f->PageBegin()).IsValid());
}

TEST(PDFDocTest, DefaultFontAndPageTemplateAreMadeOnce) {
    PdfFile f(ThreePages());
    plx::SDF::DocImpl& doc = f->GetDocImpl();
    // The table size is the next unused number: the font takes size and the page template size +
    // 1. The font stays a free entry while the template is in use, and making them does not mark
    // the document as modified.
    const size_t size = doc.GetXRef().Size();
    plx::SDF::Indirect* font = plx::PDF::DefaultFontResource(doc);
    EXPECT_EQ(font, plx::PDF::DefaultFontResource(doc));
    EXPECT_TRUE(font->IsFree());
    EXPECT_EQ(size, font->GetObjNum());
    EXPECT_STREQ("Helvetica", font->FindObj(plx::SDF::e_BaseFont)->GetName());
    EXPECT_STREQ("WinAnsiEncoding", font->FindObj(plx::SDF::e_Encoding)->GetName());

    plx::SDF::Indirect* blank = plx::PDF::CreatePageDict(doc);
    EXPECT_EQ(blank, plx::PDF::CreatePageDict(doc));
    EXPECT_FALSE(blank->IsFree());
    EXPECT_EQ(size + 1, blank->GetObjNum());
    EXPECT_EQ(blank, doc.GetObj(blank->GetObjNum()));
    EXPECT_EQ(5u, blank->FindObj(plx::SDF::e_Resources)->FindObj(plx::SDF::e_ProcSet)->Size());
    EXPECT_FALSE(doc.IsModified());
}

TEST(PDFDocTest, PageNumbersAreFoundIncrementally) {
    PdfFile f(ThreePages());
    plx::SDF::DocImpl& doc = f->GetDocImpl();
    const Page third(doc.GetObj(5)), second(doc.GetObj(4)), first(doc.GetObj(3));
    EXPECT_EQ(3u, third.GetIndex());
    EXPECT_EQ(2u, second.GetIndex());
    EXPECT_EQ(1u, first.GetIndex());
    // A /Pages node in place of a page answers 1 here, and a page outside the tree 0. A page's
    // resolved dictionary is found as well as its indirect object.
    EXPECT_EQ(1u, Page(f->GetPages()).GetIndex());
    EXPECT_EQ(0u, Page(doc.GetObj(6)).GetIndex());
    EXPECT_EQ(2u, Page(doc.GetObj(4)->Resolve()).GetIndex());
    for (PageIterator it = f->PageBegin(); it != f->PageEnd(); ++it)
        EXPECT_EQ(uint32_t(it.GetPageNumber()), (*it).GetIndex());
}

TEST(PDFDocTest, ChangingThePageTreeRenumbersPages) {
    PdfFile f(ThreePages());
    plx::SDF::DocImpl& doc = f->GetDocImpl();
    // This question comes before the move so that page numbers are already cached and could go
    // stale. The move turns /Kids from 3, 4, 5 into 5, 3, 4.
    EXPECT_EQ(3u, Page(doc.GetObj(5)).GetIndex());
    // Move the last page to the front: the cache learns of the change through /Kids.
    plx::SDF::Obj* kids = f->GetPages()->FindObj(plx::SDF::e_Kids);
    kids->EraseAt(2);
    kids->Insert(0, doc.GetObj(5));
    EXPECT_EQ(1u, Page(doc.GetObj(5)).GetIndex());
    EXPECT_EQ(2u, Page(doc.GetObj(3)).GetIndex());
    // A change inside a page does not matter to the numbering.
    doc.GetObj(3)->PutNumber(plx::SDF::e_Rotate, 90);
    EXPECT_EQ(3u, Page(doc.GetObj(4)).GetIndex());
}

TEST(PDFDocTest, WithoutCountEveryPageNumberIsZero) {
    PdfFile f(ThreePages(""));
    EXPECT_EQ(1, f->GetPageCount());
    // The page count falls back to 1, yet even the first page gets no number.
    EXPECT_EQ(0u, Page(f->GetDocImpl().GetObj(3)).GetIndex());
}

TEST(PDFDocTest, OptionalContentGroups) {
    PdfFile none(ThreePages());
    EXPECT_EQ(nullptr, none->GetOCGs());
    PdfFile not_array(ThreePages("/Count 3", "/OCProperties << /OCGs 5 >>"));
    EXPECT_EQ(nullptr, not_array->GetOCGs());
    PdfFile groups(ThreePages("/Count 3", "/OCProperties << /OCGs [<< /Type /OCG >>] >>"));
    ASSERT_NE(nullptr, groups->GetOCGs());
    EXPECT_EQ(1u, groups->GetOCGs()->Size());
}

TEST(PDFDocTest, RefreshFieldAppearancesLeavesTheFormAsItIs) {
    // None of these entries holds a boolean true: the last one is the name /true, which does not
    // count as the flag. So no refresh takes place and the document stays unmodified.
    const char* forms[] = {"",
                           "/AcroForm 7",
                           "/AcroForm << >>",
                           "/AcroForm << /NeedAppearances false >>",
                           "/AcroForm << /NeedAppearances /true >>"};
    for (const char* form : forms) {
        SCOPED_TRACE(form);
        PdfFile f(ThreePages("/Count 3", form));
        f->RefreshFieldAppearances();
        EXPECT_FALSE(f->GetSDFDoc().IsModified());
    }
}

} // namespace
