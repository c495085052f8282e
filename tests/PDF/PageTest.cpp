/*
 * Opens small documents built as text and checks what a page answers about its resources, boxes,
 * rotation, size and default matrix. Most answers depend on the /Parent chain: the nearest entry
 * wins, and when the chain has none, the boxes and the rotation fall back to defaults while the
 * resources raise. Two builders supply the trees, one with a single page two nodes deep and one
 * with a long chain that has a page at each level. The long chain also covers answers that are
 * remembered between lookups and parent links that run in a circle.
 */
#include "PDF/Page.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <string>

#include "PDF/PDFDoc.h"
#include "PDF/PdfFile.h"
#include "SDF/Objects/Obj.h"
#include "Support/PdfBuilder.h"
#include "Support/Raises.h"

namespace {

using plx::PDF::Page;
using plx::PDF::Rect;
using plx::test::PdfBuilder;
using plx::test::PdfFile;

// A document whose one page (object 4) sits under an intermediate node (3) under the root
// (2); each level gets its own extra entries.
std::string OnePage(const std::string& page, const std::string& parent = "",
                    const std::string& root = "") {
    // The extra entries are pasted in as raw PDF text, so a test can give a malformed value as
    // easily as a good one.
    PdfBuilder b;
    b.Add("<< /Type /Catalog /Pages 2 0 R >>");
    b.Add("<< /Type /Pages /Kids [3 0 R] /Count 1 " + root + " >>");
    b.Add("<< /Type /Pages /Parent 2 0 R /Kids [4 0 R] /Count 1 " + parent + " >>");
    b.Add("<< /Type /Page /Parent 3 0 R " + page + " >>");
    return b.Build("/Root 1 0 R");
}

// The corners are compared as they stand, without sorting, so a box stored in reverse can be told
// from its normalised form.
void ExpectRect(const Rect& r, double x1, double y1, double x2, double y2) {
    EXPECT_DOUBLE_EQ(x1, r.x1);
    EXPECT_DOUBLE_EQ(y1, r.y1);
    EXPECT_DOUBLE_EQ(x2, r.x2);
    EXPECT_DOUBLE_EQ(y2, r.y2);
}

TEST(PageTest, AttributesAreInheritedThroughParentsButContentsAndAnnotsAreNot) {
    // Each level supplies something different: the page its media box, node 3 the rotation, the
    // root the resources and the crop box. Node 3 also has /Contents and /Annots, which the page
    // must not pick up.
    PdfFile f(OnePage("/MediaBox [0 0 200 300]", "/Rotate 90 /Contents 9 0 R /Annots []",
                      "/Resources << /Font << >> >> /CropBox [10 10 100 100]"));
    const Page page = *f->PageBegin();
    ASSERT_TRUE(page.IsValid());
    EXPECT_TRUE(page.GetResourceDict()->IsDict());
    EXPECT_EQ(Page::e_90, page.GetRotation());
    ExpectRect(page.GetMediaBox(), 0, 0, 200, 300);
    ExpectRect(page.GetCropBox(), 10, 10, 100, 100);
    EXPECT_EQ(nullptr, page.GetContents());
    EXPECT_EQ(nullptr, plx::PDF::IMPL_PLX_PageGetAnnots(page.GetSDFObj()));
    // A name that no level holds gives null and does not raise.
    EXPECT_EQ(nullptr, plx::PDF::IMPL_PLX_PageFindInheritedAttribute(page.GetSDFObj(), "Nope"));
}

TEST(PageTest, MissingResourcesRaise) {
    PdfFile f(OnePage(""));
    const Page page = *f->PageBegin();
    // Resources have no default, unlike a missing box or rotation, so the getter raises.
    EXPECT_RAISES(page.GetResourceDict(), "o != 0", "Page resources not found.");
}

TEST(PageTest, ParentLoopsEndTheSearch) {
    // The page's parent chain runs 3 -> 5 -> 6 -> 5 -> ...; the tree itself is sound.
    PdfBuilder b;
    b.Add("<< /Type /Catalog /Pages 2 0 R >>");
    b.Add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.Add("<< /Type /Page /Parent 5 0 R >>");
    // Object 4 is its own parent and is not on the page's chain, which starts at object 5; it
    // takes the number that makes the next two nodes 5 and 6.
    b.Add("<< /Type /Pages /Parent 4 0 R >>");
    b.Add("<< /Type /Pages /Parent 6 0 R >>");
    b.Add("<< /Type /Pages /Parent 5 0 R >>");
    PdfFile f(b.Build("/Root 1 0 R"));
    const Page page = *f->PageBegin();
    EXPECT_EQ(nullptr, plx::PDF::IMPL_PLX_PageFindInheritedAttribute(page.GetSDFObj(), "Rotate"));
    // The same endless chain must give each getter its usual answer for a missing entry: null, the
    // default box or the raise.
    ExpectRect(page.GetCropBox(), 0, 0, 612, 792);
    EXPECT_RAISES(page.GetResourceDict(), "o != 0", "Page resources not found.");
}

// A tree written as a chain: node k (object 2 + k, k from 0) holds the page of level k
// and the next node; `entries` gives extra entries of chosen nodes. The /Parent of node
// `loop_from`, when given, is the last node: the chains through it come round.
std::string Chain(int levels, const std::map<int, std::string>& entries, int loop_from = -1) {
    PdfBuilder b;
    b.Add("<< /Type /Catalog /Pages 2 0 R >>");
    // With 300 levels the nodes are objects 2 to 301 and the pages 302 to 601.
    const int first_page = 2 + levels;
    for (int k = 0; k < levels; ++k) {
        // The page comes before the next node in /Kids, so the page of level k is page k + 1 of
        // the document.
        std::string node = "<< /Type /Pages /Kids [" + std::to_string(first_page + k) + " 0 R";
        if (k + 1 < levels) node += " " + std::to_string(3 + k) + " 0 R";
        // Node k holds its own page and those of the deeper levels: of 300 levels, node 0 counts
        // 300 and node 299 counts 1.
        node += "] /Count " + std::to_string(levels - k);
        // Node 0 gets -1 here and so no /Parent, unless the loop starts at it. The loop changes
        // /Parent only; /Kids still runs straight down, so pages can be found by number as usual.
        const int parent = k == loop_from ? levels - 1 : k - 1;
        if (parent >= 0) node += " /Parent " + std::to_string(2 + parent) + " 0 R";
        const auto extra = entries.find(k);
        if (extra != entries.end()) node += " " + extra->second;
        b.Add(node + " >>");
    }
    // The empty /Resources stands on the page itself, so a request for resources ends there
    // without climbing.
    for (int k = 0; k < levels; ++k)
        b.Add("<< /Type /Page /Parent " + std::to_string(2 + k) + " 0 R /Resources << >> >>");
    return b.Build("/Root 1 0 R");
}

TEST(PageTest, DeepChainsInheritAsShallowTreesDo) {
    // Past the first steps of a long chain the nodes' answers are remembered: each page
    // must still find the entry nearest to it, also after a node changes.
    PdfFile f(Chain(300, {{0, "/Rotate 90 /MediaBox [0 0 500 600]"},
                          {100, "/CropBox [0 0 50 60]"},
                          {250, "/Rotate 180"}}));
    auto page = [&](uint32_t level) { return *f->GetPage(level + 1); };
    // The levels lie on both sides of nodes 100 and 250, where an entry changes. The deepest comes
    // first, so later and shorter climbs pass nodes that an earlier one has already been through.
    for (uint32_t level : {299u, 260u, 250u, 249u, 180u, 120u, 100u, 99u, 30u, 0u}) {
        SCOPED_TRACE(level);
        // An entry of the page's own node counts as well: level 250 gets 180, while level 249
        // climbs to node 0 for its 90.
        EXPECT_EQ(level >= 250 ? Page::e_180 : Page::e_90, page(level).GetRotation());
        ExpectRect(page(level).GetMediaBox(), 0, 0, 500, 600);
        if (level >= 100)
            ExpectRect(page(level).GetCropBox(), 0, 0, 50, 60);
        else
            ExpectRect(page(level).GetCropBox(), 0, 0, 500, 600);
    }
    // A node's entry changes: every page under it sees the change, also a page whose walk
    // reaches that node only after many steps.
    EXPECT_EQ(Page::e_90, page(230).GetRotation());
    plx::SDF::Obj* node150 = page(150).GetSDFObj()->FindObj(plx::SDF::e_Parent);
    node150->PutNumber(plx::SDF::e_Rotate, 270);
    // These levels have node 150 on their way up and no nearer /Rotate.
    for (uint32_t level : {249u, 230u, 150u})
        EXPECT_EQ(Page::e_270, page(level).GetRotation()) << level;
    // Node 250 is nearer to level 299 than the changed node is, and level 149 lies above the
    // change, so both keep their old answers.
    EXPECT_EQ(Page::e_180, page(299).GetRotation());
    EXPECT_EQ(Page::e_90, page(149).GetRotation());
}

TEST(PageTest, LongParentLoopsEndTheSearch) {
    // Node 200's /Parent is the last node (299): the chains of the pages from level 200 on
    // come round through nodes 299 to 200, which hold /Rotate at node 250 only.
    PdfFile f(Chain(300, {{250, "/Rotate 180"}, {0, "/CropBox [0 0 50 60]"}}, 200));
    // Level 220 climbs to node 200, jumps to node 299 and comes down to node 250, where it finds
    // 180. Node 0 is out of reach from the loop, so its /CropBox is not found and the default box
    // is the answer.
    for (uint32_t level : {299u, 250u, 220u, 200u}) {
        SCOPED_TRACE(level);
        EXPECT_EQ(Page::e_180, f->GetPage(level + 1)->GetRotation());
        ExpectRect(f->GetPage(level + 1)->GetCropBox(), 0, 0, 612, 792);
    }
    // Page 150 is level 149, above the loop: its chain ends at node 0, which gives the crop box
    // but no rotation.
    EXPECT_EQ(Page::e_0, f->GetPage(150)->GetRotation());
    ExpectRect(f->GetPage(150)->GetCropBox(), 0, 0, 50, 60);
    // With no entry on any node, the search has to notice that it has come round and answer null.
    // Page 300 starts inside the loop at its last node, page 230 in the middle.
    PdfFile bare(Chain(300, {}, 200));
    for (uint32_t page : {300u, 230u})
        EXPECT_EQ(nullptr, plx::PDF::IMPL_PLX_PageFindInheritedAttribute(
                               bare->GetPage(page)->GetSDFObj(), "Rotate"));
}

TEST(PageTest, BoxesFollowTheirFallBackAndClippingRules) {
    struct Case {
        const char* name;
        std::string page;
        std::string parent;
        // A plain integer, so that a case can ask for a kind outside the enumeration, such as 9.
        uint32_t kind;
        double x1, y1, x2, y2;
    };
    // Clipping keeps the overlap: a crop box of [-10 -10 300 400] in the default [0 0 612 792]
    // gives [0 0 300 400]. What happens without an overlap depends on the kind: the crop box is
    // kept as it is, the art box becomes all zeros, and the user crop gives way to the crop box. A
    // side of no length is widened by 0.0001, so [0 50 612 50] ends at 50.0001.
    const Case cases[] = {
        {"no media box anywhere", "", "", Page::e_media, 0, 0, 612, 792},
        {"media box of three numbers", "/MediaBox [0 0 500]", "", Page::e_media, 0, 0, 612, 792},
        {"media box with a name in it ignored", "/MediaBox [0 0 500 /x]", "", Page::e_media, 0, 0,
         612, 792},
        {"inherited media box with a string in it ignored", "", "/MediaBox [0 (a) 500 600]",
         Page::e_crop, 0, 0, 612, 792},
        {"inherited media box", "", "/MediaBox [0 0 500 600]", Page::e_media, 0, 0, 500, 600},
        {"zero width widened", "/MediaBox [0 0 0 792]", "", Page::e_media, 0, 0, 0.0001, 792},
        {"zero height widened after normalising", "/MediaBox [0 50 612 50]", "", Page::e_media, 0,
         50, 612, 50.0001},
        {"reversed media box kept as stored", "/MediaBox [100 0 0 792]", "", Page::e_media, 100, 0,
         0, 792},
        {"no crop box gives the media box as stored", "/MediaBox [100 0 0 792]", "", Page::e_crop,
         100, 0, 0, 792},
        {"crop box clipped to the media box", "/CropBox [-10 -10 300 400]", "", Page::e_crop, 0, 0,
         300, 400},
        {"crop box outside the media box kept", "/CropBox [700 0 800 100]", "", Page::e_crop, 700,
         0, 800, 100},
        {"degenerate crop box outside gives the media box", "/CropBox [0 0 0 100]",
         "/MediaBox [0 0 0 792]", Page::e_crop, 0, 0, 0.0001, 792},
        {"short crop box ignored", "/CropBox [1 2 3]", "", Page::e_crop, 0, 0, 612, 792},
        // A damaged crop box counts as none (the text engine reads the same rectangle).
        {"crop box with a name in it ignored", "/CropBox [0 0 /Foo 100]", "", Page::e_crop, 0, 0,
         612, 792},
        {"inherited crop box", "", "/CropBox [5 5 50 50]", Page::e_crop, 5, 5, 50, 50},
        {"bleed box clipped to the media box", "/BleedBox [-5 -5 700 800]", "", Page::e_bleed, 0, 0,
         612, 792},
        {"trim box clipped to the media box, not the crop box",
         "/CropBox [10 10 100 100] /TrimBox [0 0 200 200]", "", Page::e_trim, 0, 0, 200, 200},
        {"missing trim box gives the crop box", "/CropBox [10 10 100 100]", "", Page::e_trim, 10,
         10, 100, 100},
        {"art box outside the media box is empty", "/ArtBox [700 0 800 100]", "", Page::e_art, 0, 0,
         0, 0},
        {"unknown kind reads the art box", "/ArtBox [1 2 30 40]", "", 9, 1, 2, 30, 40},
        {"user crop clipped to the crop box",
         "/CropBox [0 0 300 300] /PLX_UserCrop [50 50 900 900]", "", Page::e_user_crop, 50, 50, 300,
         300},
        {"user crop outside the crop box ignored",
         "/CropBox [0 0 300 300] /PLX_UserCrop [400 400 500 500]", "", Page::e_user_crop, 0, 0, 300,
         300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfFile f(OnePage(c.page, c.parent));
        ExpectRect((*f->PageBegin()).GetBox(c.kind), c.x1, c.y1, c.x2, c.y2);
    }
}

TEST(PageTest, BoxesRememberTheArrayTheyCameFrom) {
    PdfFile f(OnePage("/CropBox [-10 -10 300 400]"));
    const Page page = *f->PageBegin();
    // The default media box comes from no array in the file, so there is none to return.
    EXPECT_EQ(nullptr, page.GetMediaBox().GetArray());
    const Rect crop = page.GetCropBox();
    ASSERT_NE(nullptr, crop.GetArray());
    EXPECT_EQ(4u, crop.GetArray()->Size());
    // The array keeps the stored -10, although the rectangle made from it is clipped to the media
    // box and starts at 0.
    EXPECT_DOUBLE_EQ(-10, crop.GetArray()->GetAt(0)->GetNumber());
}

TEST(PageTest, BoxNamesOfEveryKind) {
    const char* names[] = {"MediaBox", "CropBox",      "BleedBox", "TrimBox",
                           "ArtBox",   "PLX_UserCrop", "ArtBox"};
    // Kind 6 is past the last known one and gets the name of the art box, in line with the box
    // that an unknown kind reads.
    for (uint32_t kind = 0; kind < 7; ++kind)
        EXPECT_STREQ(names[kind], plx::PDF::IMPL_PLX_PageGetBoxName(kind));
}

TEST(PageTest, RotationIsNormalisedToQuarterTurns) {
    struct Case {
        const char* rotate;
        Page::Rotate expected;
    };
    // Whole turns drop out: 450 - 360 = 90, and -540 + 720 = 180. A fraction is cut off, so 180.7
    // counts as 180. An angle that is no quarter turn, or a value that is no number, gives no
    // rotation.
    const Case cases[] = {
        {"", Page::e_0},
        {"/Rotate 90", Page::e_90},
        {"/Rotate -90", Page::e_270},
        {"/Rotate 450", Page::e_90},
        {"/Rotate 45", Page::e_0},
        {"/Rotate /R90", Page::e_0},
        {"/Rotate 180.7", Page::e_180},
        {"/Rotate -540", Page::e_180},
        {"/Rotate 99999999999", Page::e_0},
        {"/Rotate -99999999999", Page::e_0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotate);
        PdfFile f(OnePage(c.rotate));
        EXPECT_EQ(c.expected, (*f->PageBegin()).GetRotation());
    }
    EXPECT_EQ(Page::e_270, Page::DegreeToRotation(-90));
    // The limits of the type leave remainders of -128 and 127 when divided by 360, neither of them
    // a quarter turn. The smallest value has no positive counterpart in 32 bits, so it cannot
    // simply be negated.
    EXPECT_EQ(Page::e_0, Page::DegreeToRotation(std::numeric_limits<int32_t>::min()));
    EXPECT_EQ(Page::e_0, Page::DegreeToRotation(std::numeric_limits<int32_t>::max()));
}

TEST(PageTest, WidthAndHeightSwapOnQuarterTurns) {
    // The corners are stored in reverse, yet width and height must come out positive.
    PdfFile upright(OnePage("/CropBox [612 792 0 0]"));
    EXPECT_DOUBLE_EQ(612, (*upright->PageBegin()).GetPageWidth());
    EXPECT_DOUBLE_EQ(792, (*upright->PageBegin()).GetPageHeight());
    PdfFile turned(OnePage("/CropBox [0 0 612 792] /Rotate 90"));
    EXPECT_DOUBLE_EQ(792, (*turned->PageBegin()).GetPageWidth());
    EXPECT_DOUBLE_EQ(612, (*turned->PageBegin()).GetPageHeight());
}

TEST(PageTest, DefaultMatrixMovesTheBoxToTheOriginAndUndoesTheRotation) {
    struct Case {
        const char* rotate;
        double a, b, c, d, h, v;
    };
    // With x' = a*x + c*y + h and y' = b*x + d*y + v, the corner (10, 20) of the box goes to (20 -
    // 20, -10 + 110) = (0, 100) for a rotation of 90, and (110, 220) goes to (200, 0). The box of
    // 100 by 200 is then seen as 200 by 100.
    const Case cases[] = {
        {"/Rotate 0", 1, 0, 0, 1, -10, -20},
        {"/Rotate 90", 0, -1, 1, 0, -20, 110},
        {"/Rotate 180", -1, 0, 0, -1, 110, 220},
        {"/Rotate 270", 0, 1, -1, 0, 220, -10},
    };
    // The box is handed in, so the page contributes its rotation and nothing else. Its corner is
    // off the origin to make the translation show.
    const Rect box(10, 20, 110, 220);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotate);
        PdfFile f(OnePage(c.rotate));
        const plx::Common::Matrix2D m =
            plx::PDF::IMPL_PLX_PageGetDefaultMatrix((*f->PageBegin()).GetSDFObj(), box);
        EXPECT_DOUBLE_EQ(c.a, m.m_a);
        EXPECT_DOUBLE_EQ(c.b, m.m_b);
        EXPECT_DOUBLE_EQ(c.c, m.m_c);
        EXPECT_DOUBLE_EQ(c.d, m.m_d);
        EXPECT_DOUBLE_EQ(c.h, m.m_h);
        EXPECT_DOUBLE_EQ(c.v, m.m_v);
        // The box lands on [0 0 w h] of the viewed page.
        Rect moved = box.Transform(m);
        // Transform has to put the lowest values first for this to hold: at 90 degrees the zeros
        // come from different corners of the box.
        EXPECT_DOUBLE_EQ(0, moved.x1);
        EXPECT_DOUBLE_EQ(0, moved.y1);
    }
}

TEST(PageTest, InvalidPagesAnswerDefaults) {
    // A page made without a dictionary. Its getters must cope with that and give the same defaults
    // as a page that lacks the entries.
    const Page none;
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(nullptr, none.GetContents());
    ExpectRect(none.GetMediaBox(), 0, 0, 612, 792);
    EXPECT_EQ(Page::e_0, none.GetRotation());
    EXPECT_EQ(0u, none.GetIndex());
}

} // namespace
