/*
 * Builds small PDF files as text, opens them and checks which pages an iterator meets, in what
 * order and where it stops. Most pages carry a number under /N, so a walk shrinks to a vector of
 * ints that can be compared with the expected order. The builder numbers objects from 1 in the
 * order they are added, with the catalog as 1 and the page root as 2, so references such as "5 0
 * R" hold only while the order of the Add calls stays as it is. The first tests use sound trees;
 * later ones use wrong counts, unreadable kids, loops and shared or very deep nodes, where the
 * walk must still end.
 */
#include "PDF/PageIterator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PDF/DocDefaults.h"
#include "PDF/PDFDoc.h"
#include "PDF/PdfFile.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"
#include "Support/PdfBuilder.h"
#include "Support/Raises.h"

namespace {

using plx::PDF::Page;
using plx::PDF::PageIterator;
using plx::test::PdfBuilder;
using plx::test::PdfFile;

// The /N marks of the pages from `from` to the end.
std::vector<int> Marks(PageIterator it, const PageIterator& end) {
    // The iterator is taken by value, so the caller's own one does not move. `end` is exclusive:
    // passing the iterator of page n + 1 as the end gives the mark of page n alone.
    std::vector<int> marks;
    for (; it != end; ++it) {
        plx::SDF::Obj* n = (*it).GetSDFObj()->FindObj(plx::SDF::Name("N"));
        // A page without /N gives 0, which is how the blank page shows up in the expected vectors;
        // real marks therefore start at 1.
        marks.push_back(n ? int(n->GetNumber()) : 0);
    }
    return marks;
}

// The mark of the page that `it` stands at, -1 for the end.
int MarkAt(const PageIterator& it) {
    // The end must be sorted out before the dereference below, since no page stands there. Its -1
    // keeps it apart from the 0 of a page without a mark.
    if (it.IsEnd()) return -1;
    plx::SDF::Obj* n = (*it).GetSDFObj()->FindObj(plx::SDF::Name("N"));
    return n ? int(n->GetNumber()) : 0;
}

// `parent` is an object number and goes into /Parent alone. The page joins the tree only if the
// caller also lists it in some node's /Kids.
std::string Leaf(int parent, int mark) {
    return "<< /Type /Page /Parent " + std::to_string(parent) + " 0 R /N " + std::to_string(mark) +
           " >>";
}

// Root 2 of `kids` kids, objects 3 on, its /Count their number.
std::string FlatRoot(int kids) {
    // The kids have to be the objects added right after the root, since their references start at
    // 3: FlatRoot(2) lists "3 0 R 4 0 R ".
    std::string refs;
    for (int i = 0; i < kids; ++i) refs += std::to_string(3 + i) + " 0 R ";
    return "<< /Type /Pages /Kids [" + refs + "] /Count " + std::to_string(kids) + " >>";
}

// Root 2 with kids 3 (pages 5, 6) and 4 (pages 7, 8); `root_count` is the root's /Count.
std::string TwoLevels(const std::string& root_count = "4") {
    // The root's count is passed as text so that a test can write a number that does not fit an
    // int.
    PdfBuilder b;
    b.Add("<< /Type /Catalog /Pages 2 0 R >>");
    b.Add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count " + root_count + " >>");
    b.Add("<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 6 0 R] /Count 2 >>");
    b.Add("<< /Type /Pages /Parent 2 0 R /Kids [7 0 R 8 0 R] /Count 2 >>");
    // The pages become objects 5 to 8: marks 1 and 2 name node 3 as their parent, marks 3 and 4
    // name node 4.
    for (int i = 1; i <= 4; ++i) b.Add(Leaf(i <= 2 ? 3 : 4, i));
    return b.Build("/Root 1 0 R");
}

TEST(PageIteratorTest, WalksLeavesInOrderAndFindsPagesThroughCounts) {
    PdfFile f(TwoLevels());
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), Marks(f->PageBegin(), f->PageEnd()));
    // Page numbers start at 1. Node 3 counts two pages, so page 3 is the first one under node 4.
    const PageIterator third = f->GetPageIterator(3);
    EXPECT_EQ(3, third.GetPageNumber());
    EXPECT_EQ((std::vector<int>{3, 4}), Marks(third, f->PageEnd()));
    // Numbers past either limit, 5 and 0 in a tree of four pages, give the end and raise nothing;
    // GetPage answers them with a false value.
    EXPECT_TRUE(f->GetPageIterator(5) == f->PageEnd());
    EXPECT_TRUE(f->GetPageIterator(0) == f->PageEnd());
    // The page alone, as the iterator stands at it.
    for (uint32_t n : {3u, 1u, 4u}) {
        ASSERT_TRUE(f->GetPage(n)) << n;
        EXPECT_EQ(f->GetPageIterator(n).Current().GetSDFObj(), f->GetPage(n)->GetSDFObj());
    }
    EXPECT_FALSE(f->GetPage(5));
    EXPECT_FALSE(f->GetPage(0));
}

// The smaller of two limits ends the walk. A root /Count of 3 hides the fourth leaf, while a
// /Count of 10 adds no pages after it, so page 7 is the end although the count covers it.
TEST(PageIteratorTest, IterationStopsAtTheRootCountOrTheLastLeaf) {
    PdfFile fewer(TwoLevels("3"));
    EXPECT_EQ((std::vector<int>{1, 2, 3}), Marks(fewer->PageBegin(), fewer->PageEnd()));
    PdfFile more(TwoLevels("10"));
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), Marks(more->PageBegin(), more->PageEnd()));
    EXPECT_TRUE(more->GetPageIterator(7) == more->PageEnd());
    // A count beyond the 32-bit range reads as 2147483647, the largest int, and the walk still
    // stops at the last leaf.
    PdfFile huge(TwoLevels("99999999999"));
    EXPECT_EQ(2147483647, huge->GetPageCount());
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), Marks(huge->PageBegin(), huge->PageEnd()));
}

TEST(PageIteratorTest, IncrementingTheEndRaises) {
    PdfFile f(TwoLevels());
    PageIterator end = f->PageEnd();
    EXPECT_RAISES(end.increment(), "m_page.mp_leaf_node != 0 && m_page_number>0",
                  "Invalid increment operation");
}

TEST(PageIteratorTest, FlatTreeOfThousandsOfKidsIsIndexedDirectly) {
    constexpr int kPages = 2000;
    PdfBuilder b;
    b.Add("<< /Type /Catalog /Pages 2 0 R >>");
    b.Add(FlatRoot(kPages));
    for (int i = 1; i <= kPages; ++i) b.Add(Leaf(2, i));
    PdfFile f(b.Build("/Root 1 0 R"));
    const PageIterator it = f->GetPageIterator(1500);
    EXPECT_EQ(1500, it.GetPageNumber());
    // Page 1501 serves as the end, so two lookups by number must land on neighbouring pages for
    // the range to hold exactly one mark.
    EXPECT_EQ((std::vector<int>{1500}), Marks(it, f->GetPageIterator(1501)));
    EXPECT_EQ(kPages, int(Marks(f->PageBegin(), f->PageEnd()).size()));
    EXPECT_TRUE(f->GetPageIterator(kPages + 1) == f->PageEnd());
}

TEST(PageIteratorTest, FlatRootWhoseCountMatchesItsKidsByChanceIsWalked) {
    // 2,000 kids and /Count 2000, but the first kid holds two pages and the sixth none: no
    // page is the kid of its number from the first kid on.
    constexpr int kKids = 2000;
    PdfBuilder b;
    b.Add("<< /Type /Catalog /Pages 2 0 R >>");
    b.Add(FlatRoot(kKids));
    // The kids take objects 3 to 2002, so the two pages under the first kid are objects 2003 and
    // 2004 and have to be added last.
    const int first_pages = 3 + kKids;
    b.Add("<< /Type /Pages /Parent 2 0 R /Kids [" + std::to_string(first_pages) + " 0 R " +
          std::to_string(first_pages + 1) + " 0 R] /Count 2 >>");
    // Kids 2 to 5 are pages 3 to 6, one place off. The empty sixth kid makes up for the extra
    // page, so page 7 is the seventh kid again, and the marks run to 2000, the same as the number
    // of kids.
    for (int i = 1, mark = 3; i < kKids; ++i)
        b.Add(i == 5 ? "<< /Type /Pages /Parent 2 0 R /Kids [] /Count 0 >>" : Leaf(2, mark++));
    b.Add(Leaf(3, 1));
    b.Add(Leaf(3, 2));
    PdfFile f(b.Build("/Root 1 0 R"));
    std::vector<int> all(kKids);
    for (int i = 0; i < kKids; ++i) all[i] = i + 1;
    EXPECT_EQ(all, Marks(f->PageBegin(), f->PageEnd()));
    // The numbers cover the nested pages, both sides of the empty kid and the far end, then go
    // back to 1, so a lookup that follows a later page is covered too.
    for (uint32_t n : {1u, 2u, 3u, 6u, 7u, 1500u, 2000u, 1u}) {
        SCOPED_TRACE(n);
        EXPECT_EQ((std::vector<int>{int(n)}),
                  Marks(f->GetPageIterator(n), f->GetPageIterator(n + 1)));
        // The same page must come from an iterator built straight from the root, without going
        // through the document's own lookup.
        EXPECT_EQ(MarkAt(PageIterator(f->GetPages(), n)), int(n));
    }
}

// A root of /Type /Page counts as a tree of one page, with neither /Kids nor /Count present.
TEST(PageIteratorTest, RootThatIsItsOwnOnlyPage) {
    PdfBuilder b;
    b.Add("<< /Type /Catalog /Pages 2 0 R >>");
    b.Add("<< /Type /Page /N 1 >>");
    PdfFile f(b.Build("/Root 1 0 R"));
    EXPECT_EQ((std::vector<int>{1}), Marks(f->PageBegin(), f->PageEnd()));
    EXPECT_TRUE(f->GetPageIterator(2) == f->PageEnd());
}

// With /Type /Pages and no /Kids the root is neither a page nor a node to walk, and its /Count of
// 1 does not help: the lookup raises where a number out of range would give the end.
TEST(PageIteratorTest, RootWithoutKidsThatIsNoPageRaises) {
    PdfBuilder b;
    b.Add("<< /Type /Catalog /Pages 2 0 R >>");
    b.Add("<< /Type /Pages /Count 1 >>");
    PdfFile f(b.Build("/Root 1 0 R"));
    EXPECT_RAISES_MSG(f->GetPageIterator(1), "Page root is not valid.");
}

TEST(PageIteratorTest, FreeOrMistypedKidsReadAsBlankPagesWithoutChangingTheTree) {
    PdfBuilder b;
    b.Add("<< /Type /Catalog /Pages 2 0 R >>");
    b.Add("<< /Type /Pages /Kids [3 0 R 5 0 R 6 0 R null] /Count 4 >>");
    b.Add(Leaf(2, 1));
    // Setting object 6 directly skips two numbers, so the reference to 5 leads to no object while
    // the one to 6 leads to a string.
    b.Set(6, "(not a page)"); // object 4 and 5 are free
    PdfFile f(b.Build("/Root 1 0 R"));
    EXPECT_EQ((std::vector<int>{1, 0, 0, 0}), Marks(f->PageBegin(), f->PageEnd()));

    const Page blank = *f->GetPageIterator(2);
    EXPECT_TRUE(blank.IsValid());
    EXPECT_TRUE(blank.GetSDFObj()->IsIdentical(plx::PDF::CreatePageDict(f->GetDocImpl())));
    EXPECT_DOUBLE_EQ(612, blank.GetPageWidth());
    EXPECT_DOUBLE_EQ(792, blank.GetPageHeight());
    // The array must still refer to objects 5 and 6: reading a blank page in their place does not
    // write it into /Kids.
    plx::SDF::Obj* kids = f->GetPages()->FindObj(plx::SDF::e_Kids);
    EXPECT_EQ(5u, kids->GetAt(1)->GetObjNum());
    EXPECT_EQ(6u, kids->GetAt(2)->GetObjNum());
}

// Unlike the null and the string of the previous test, these dictionaries take up no page number:
// page 2 is object 4, though it is the fifth kid.
TEST(PageIteratorTest, DictionaryKidsThatAreNeitherPageNorNodeArePassedOver) {
    PdfBuilder b;
    b.Add("<< /Type /Catalog /Pages 2 0 R >>");
    b.Add("<< /Type /Pages /Kids [3 0 R << >> << /Type /Pages /Count 0 >> << /Kids 7 >> 4 0 R "
          "<< /Type /Annot >>] /Count 2 >>");
    b.Add(Leaf(2, 1));
    b.Add(Leaf(2, 2));
    PdfFile f(b.Build("/Root 1 0 R"));
    EXPECT_EQ((std::vector<int>{1, 2}), Marks(f->PageBegin(), f->PageEnd()));
    EXPECT_EQ((std::vector<int>{2}), Marks(f->GetPageIterator(2), f->PageEnd()));
}

TEST(PageIteratorTest, KidThatCannotBeLoadedIsReplacedByTheBlankPage) {
    PdfBuilder b;
    b.Add("<< /Type /Catalog /Pages 2 0 R >>");
    b.Add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    b.Add(Leaf(2, 1));
    b.Add(Leaf(2, 2));
    // The text put in below is as long as the seven characters it replaces, so the byte offsets of
    // the other objects stay right and object 4 alone loses its header.
    std::string pdf = b.Build("/Root 1 0 R");
    // Object 4's entry now points at the middle of object 3.
    pdf.replace(pdf.find("4 0 obj"), 7, "4 0 xxx");
    PdfFile f(pdf);
    EXPECT_EQ((std::vector<int>{1, 0}), Marks(f->PageBegin(), f->PageEnd()));
    // Here the kid in the array does change: it becomes the blank page, whose /Parent is then the
    // root.
    plx::SDF::Obj* kids = f->GetPages()->FindObj(plx::SDF::e_Kids);
    plx::SDF::Obj* blank = plx::PDF::CreatePageDict(f->GetDocImpl());
    EXPECT_TRUE(kids->GetAt(1)->IsIdentical(blank));
    EXPECT_TRUE(blank->FindObj(plx::SDF::e_Parent)->IsIdentical(f->GetPages()));
}

TEST(PageIteratorTest, KidsLoopsEndTheWalk) {
    struct Case {
        const char* name;
        const char* node; // object 3, under the root 2; object 4 is a page
    };
    // The /Count of 9 is far above what the nodes hold, so the count cannot be what ends these
    // walks.
    const Case cases[] = {
        {"node lists itself", "<< /Type /Pages /Kids [4 0 R 3 0 R 4 0 R] /Count 9 >>"},
        {"node lists the root", "<< /Type /Pages /Kids [4 0 R 2 0 R] /Count 9 >>"},
        {"node lists only the root", "<< /Type /Pages /Kids [2 0 R] /Count 9 >>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder b;
        b.Add("<< /Type /Catalog /Pages 2 0 R >>");
        b.Add("<< /Type /Pages /Kids [3 0 R] /Count 9 >>");
        b.Add(c.node);
        b.Add(Leaf(3, 1));
        PdfFile f(b.Build("/Root 1 0 R"));
        // An upper bound is enough, because what matters is that the walk ends; the third case has
        // no page to find at all.
        EXPECT_LE(Marks(f->PageBegin(), f->PageEnd()).size(), 2u);
        EXPECT_TRUE(f->GetPageIterator(5) == f->PageEnd());
    }
}

TEST(PageIteratorTest, SharedSubtreesWithoutPagesEndTheWalk) {
    // Each node lists the next twice: the walk would meet 2^30 empty leaves.
    constexpr int kLevels = 30;
    PdfBuilder b;
    b.Add("<< /Type /Catalog /Pages 2 0 R >>");
    b.Add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 5 >>");
    b.Add(Leaf(2, 1));
    for (int i = 0; i < kLevels; ++i) {
        // Level i is object 4 + i, so its two references both go to object 5 + i, and the last
        // level points at the empty node added after the loop.
        const std::string next = std::to_string(5 + i) + " 0 R ";
        b.Add("<< /Type /Pages /Kids [" + next + next + "] /Count 2 >>");
    }
    b.Add("<< /Type /Pages /Kids [] /Count 0 >>");
    PdfFile f(b.Build("/Root 1 0 R"));
    // The first page comes before the shared nodes, so the iterator can be made without trouble.
    // The step to the next page is what enters them and has to give up.
    PageIterator it = f->PageBegin();
    EXPECT_RAISES_MSG(it.increment(), "The page tree holds too many empty nodes");
}

TEST(PageIteratorTest, EmptySharedSubtreesBetweenPagesEndTheWalk) {
    // Pages alternate with a node whose shared subtree holds 2^18 empty leaves: each step
    // stays below the bound, the walk as a whole does not (a few thousand such pages would
    // keep it busy for hours).
    constexpr int kLevels = 18;
    constexpr int kPages = 5;
    PdfBuilder b;
    b.Add("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (int i = 0; i < kPages; ++i) kids += "3 0 R 4 0 R ";
    b.Add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kPages) + " >>");
    b.Add("<< /Type /Page >>");
    for (int i = 0; i < kLevels; ++i) {
        const std::string next = std::to_string(5 + i) + " 0 R ";
        b.Add("<< /Type /Pages /Kids [" + next + next + "] /Count 0 >>");
    }
    b.Add("<< /Type /Pages /Kids [] /Count 0 >>");
    PdfFile f(b.Build("/Root 1 0 R"));
    int pages = 0;
    // The lambda turns the loop into one expression for the macro, and `pages` lives outside it so
    // that the count survives the raise.
    auto walk = [&] {
        for (PageIterator it = f->PageBegin(); it != f->PageEnd(); ++it) ++pages;
    };
    EXPECT_RAISES_MSG(walk(), "The page tree holds too many empty nodes");
    // Fewer than five pages means that the walk gives up by the fourth gap at the latest, after at
    // most 4 * 2^18 = 2^20 empty leaves.
    EXPECT_LT(pages, kPages);
}

TEST(PageIteratorTest, PagesAskedInTurnAreThoseANewIteratorFinds) {
    // Pages asked through the document go on from the page asked before; whatever the
    // shape of the tree and however wrong its counts, each must be the page that a search
    // from the root finds.
    struct Case {
        const char* name;
        std::vector<std::string> objects; // from object 2, the root
    };
    // Wrong counts make the two ways of finding a page disagree. In "counts too small" node 3 says
    // 1 but holds two pages: adding up the counts makes mark 3 page 2, while stepping from leaf to
    // leaf meets mark 2 there. Both lookups must settle on the same page, whichever it is.
    const Case cases[] = {
        {"two levels",
         {"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 4 >>",
          "<< /Type /Pages /Kids [5 0 R 6 0 R] /Count 2 >>",
          "<< /Type /Pages /Kids [7 0 R 8 0 R] /Count 2 >>", Leaf(3, 1), Leaf(3, 2), Leaf(4, 3),
          Leaf(4, 4)}},
        {"counts too small",
         {"<< /Type /Pages /Kids [3 0 R 4 0 R 9 0 R] /Count 5 >>",
          "<< /Type /Pages /Kids [5 0 R 6 0 R] /Count 1 >>",
          "<< /Type /Pages /Kids [7 0 R 8 0 R] /Count 2 >>", Leaf(3, 1), Leaf(3, 2), Leaf(4, 3),
          Leaf(4, 4), Leaf(2, 5)}},
        {"counts too large",
         {"<< /Type /Pages /Kids [3 0 R 4 0 R 9 0 R] /Count 9 >>",
          "<< /Type /Pages /Kids [5 0 R 6 0 R] /Count 3 >>",
          "<< /Type /Pages /Kids [7 0 R 8 0 R] /Count 2 >>", Leaf(3, 1), Leaf(3, 2), Leaf(4, 3),
          Leaf(4, 4), Leaf(2, 5)}},
        {"deep and shallow mixed",
         {"<< /Type /Pages /Kids [3 0 R 6 0 R 4 0 R] /Count 4 >>",
          "<< /Type /Pages /Kids [4 0 R 5 0 R] /Count 2 >>",
          "<< /Type /Pages /Kids [7 0 R] /Count 1 >>", Leaf(3, 1), Leaf(2, 2), Leaf(4, 3)}},
        {"node without a count",
         {"<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>", Leaf(2, 1),
          "<< /Type /Pages /Kids [6 0 R] >>", Leaf(2, 2), Leaf(4, 9)}},
        {"loop to the root",
         {"<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 4 >>", Leaf(2, 1),
          "<< /Type /Pages /Kids [2 0 R] /Count 1 >>", Leaf(2, 2)}},
    };
    // The orders step forward, skip, jump about and go backward. They run on one document, so the
    // first request of an order follows the last of the order before; 6 and 7 lie past the last
    // leaf of each case.
    const std::vector<std::vector<uint32_t>> orders = {
        {1, 2, 3, 4, 5, 6, 7}, {2, 4, 6}, {3, 1, 2, 5, 4}, {7, 6, 5, 4, 3, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder b;
        b.Add("<< /Type /Catalog /Pages 2 0 R >>");
        for (const std::string& object : c.objects) b.Add(object);
        PdfFile f(b.Build("/Root 1 0 R"));
        for (const std::vector<uint32_t>& order : orders) {
            for (uint32_t n : order) {
                SCOPED_TRACE(n);
                const PageIterator fresh(f->GetPages(), n);
                const PageIterator asked = f->GetPageIterator(n);
                EXPECT_EQ(MarkAt(fresh), MarkAt(asked));
                EXPECT_EQ(fresh.GetPageNumber(), asked.GetPageNumber());
                // Equal marks alone would not do, as two different pages without /N would both
                // give 0.
                EXPECT_TRUE(fresh == asked);
            }
        }
    }
}

TEST(PageIteratorTest, TreesOfAnyDepthAreWalked) {
    // A chain of nested nodes with one page at the bottom, its media box inherited from the
    // root; the depth of such a tree is bounded by nothing but its size.
    for (int depth : {1, 300, 5000}) {
        SCOPED_TRACE(depth);
        PdfBuilder b;
        b.Add("<< /Type /Catalog /Pages 2 0 R >>");
        // Node i is object 2 + i, its kid object 3 + i and its parent object 1 + i. The page
        // follows as object 2 + depth, under node 1 + depth.
        for (int i = 0; i < depth; ++i) {
            const std::string parent = i == 0 ? "" : " /Parent " + std::to_string(1 + i) + " 0 R";
            const std::string box = i == 0 ? " /MediaBox [0 0 200 300]" : "";
            b.Add("<< /Type /Pages /Kids [" + std::to_string(3 + i) + " 0 R] /Count 1" + parent +
                  box + " >>");
        }
        b.Add(Leaf(1 + depth, 1));
        PdfFile f(b.Build("/Root 1 0 R"));
        EXPECT_EQ((std::vector<int>{1}), Marks(f->PageBegin(), f->PageEnd()));
        const PageIterator it = f->GetPageIterator(1);
        ASSERT_EQ(1, MarkAt(it));
        // The width of 200 stands at the root alone, so finding it means climbing the whole
        // /Parent chain, 5000 nodes in the last round.
        EXPECT_DOUBLE_EQ(200, (*it).GetPageWidth());
        EXPECT_TRUE(f->GetPageIterator(2) == f->PageEnd());
    }
}

TEST(PageIteratorTest, ParentLoopsEndTheInheritedLookup) {
    // Pages whose /Parent chains run into loops of several lengths find no /MediaBox.
    for (int loop : {1, 2, 7, 100}) {
        SCOPED_TRACE(loop);
        PdfBuilder b;
        b.Add("<< /Type /Catalog /Pages 2 0 R >>");
        b.Add("<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 200 300] >>");
        b.Add("<< /Type /Page /Parent 4 0 R >>");
        // The loop takes objects 4 to 3 + loop, and the last one points back at 4. With a loop of
        // 2 the chain runs 4 -> 5 -> 4; with 1, object 4 is its own parent.
        for (int i = 0; i < loop; ++i)
            b.Add("<< /Type /Pages /Parent " + std::to_string(i + 1 < loop ? 5 + i : 4) +
                  " 0 R >>");
        PdfFile f(b.Build("/Root 1 0 R"));
        // The width is the default 612 and not the root's 200: /Kids leads from the root to the
        // page, but the page's /Parent chain never gets back to the root.
        EXPECT_DOUBLE_EQ(612, (*f->GetPageIterator(1)).GetPageWidth());
    }
}

} // namespace
