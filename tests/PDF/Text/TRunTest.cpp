#include "PDF/Text/TRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "PDF/Text/BoxGeometry.h"
#include "PDF/Text/GlyphStore.h"
#include "PDF/Text/WordFrag.h"

namespace plx::PDF {
namespace {

// Text space to the page: scaled and moved, so that a box's corners differ from the box.
const Common::Matrix2D kPage(2, 0, 0, 3, 50, 700);

// A run in `store` of glyphs with these text-space boxes, as one fragment.
std::unique_ptr<TRun> MakeRunOf(GlyphStore& store, const std::vector<Box>& boxes) {
    std::unique_ptr<TRun> run = TRun::MakeInStore(nullptr, 10, 0, 0, 0, 0, 0, kPage, store);
    WordFrag frag(store);
    for (const Box& box : boxes) {
        GlyphRecord glyph;
        glyph.text_box = box;
        glyph.unit = u'a';
        frag.AddGlyph(glyph, box.y1, box, box.y1);
    }
    run->AddFragment(frag);
    return run;
}

void ExpectQuad(const Common::Quad& expected, const Common::Quad& quad) {
    for (size_t k = 0; k < expected.size(); ++k) EXPECT_DOUBLE_EQ(expected[k], quad[k]) << k;
}

TEST(TRunTest, QuadIsTheCornersOfTheBoxGivenWhereverTheStoreKeepsIt) {
    struct Case {
        const char* name;
        std::vector<Box> glyphs;
        Box element; // the box given to SetQuadBox
    };
    const Box a{0, 0, 5, 8};
    const Case cases[] = {
        // Not kept again: the lone glyph's corners are the run's.
        {"one glyph, its own box", {a}, a},
        // A copy drawn over the glyph widened the element, not the glyph.
        {"one glyph, a wider element", {a}, {0, -1, 6, 9}},
        // Not kept either: the union of the glyphs' boxes, which the run has already.
        {"two glyphs, their union", {a, {5, 0, 10, 8}}, {0, 0, 10, 8}},
        // A blank between the glyphs, or glyphs of the element in a run before, widened it.
        {"two glyphs, a taller element", {a, {5, 0, 10, 8}}, {0, 0, 10, 9}},
        {"two glyphs, an element reaching further", {a, {5, 0, 10, 8}}, {-4, 0, 10, 8}},
        // A long run keeps its box: uniting its glyphs again costs more than the box.
        {"nine glyphs, their union", std::vector<Box>(9, a), a},
    };
    GlyphStore store;
    std::vector<std::unique_ptr<TRun>> runs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runs.push_back(MakeRunOf(store, c.glyphs));
        runs.back()->SetQuadBox(c.element);
    }
    // Checked once all are made: each keeps its own box among the others'.
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        ExpectQuad(MappedCorners(cases[i].element, kPage), runs[i]->GetQuad());
    }
    // Only the three boxes that are not their glyphs', and the long run's, were kept: the
    // next is the fifth.
    EXPECT_EQ(5u, store.KeepQuadBox(a));
    // More boxes than the store keeps in one chunk.
    std::vector<std::unique_ptr<TRun>> many;
    for (int i = 0; i < 1100; ++i) {
        many.push_back(MakeRunOf(store, {a, {5, 0, 10, 8}}));
        many.back()->SetQuadBox({double(i), 0, i + 10.0, 8});
    }
    for (int i = 0; i < 1100; ++i)
        ExpectQuad(MappedCorners({double(i), 0, i + 10.0, 8}, kPage), many[i]->GetQuad());
    many.clear();
    // Without a box given, the quad unites the glyphs' own.
    std::unique_ptr<TRun> plain = MakeRunOf(store, {a});
    ExpectQuad(MappedCorners(a, kPage), plain->GetQuad());
    runs.clear();
    plain.reset();
    store.Clear();
}

// Runs in a row mostly share their font, colour and matrices, which the store then keeps
// once: every run must read its own back, however the runs before it shared theirs.
TEST(TRunTest, EachRunReadsItsOwnFontColourAndMatrices) {
    int fonts[2];
    SDF::Obj* const a = reinterpret_cast<SDF::Obj*>(&fonts[0]); // any stable identities
    SDF::Obj* const b = reinterpret_cast<SDF::Obj*>(&fonts[1]);
    const Common::Matrix2D size10(10, 0, 0, 10, 0, 0), size12(12, 0, 0, 12, 0, 0);
    const Common::Matrix2D moved(2, 0, 0, 3, 60, 700);
    struct Case {
        const char* name;
        SDF::Obj* font;
        uint8_t red, blue;
        const Common::Matrix2D* glyph_base;
        const Common::Matrix2D* page;
    };
    const Case cases[] = {
        {"first", a, 255, 0, &size10, &kPage},
        {"same as the run before", a, 255, 0, &size10, &kPage},
        {"another font", b, 255, 0, &size10, &kPage},
        {"back to the first font", a, 255, 0, &size10, &kPage},
        {"another colour", a, 0, 255, &size10, &kPage},
        {"another size", a, 0, 255, &size12, &kPage},
        {"moved on the page", a, 0, 255, &size12, &moved},
        {"no font", nullptr, 0, 0, &size12, &moved},
    };
    GlyphStore store;
    std::vector<std::unique_ptr<TRun>> runs;
    for (const Case& c : cases) {
        const uint32_t base = store.KeepGlyphBase(*c.glyph_base, c.glyph_base->m_a);
        runs.push_back(TRun::MakeInStore(c.font, 10, c.red, 0, c.blue, 0, 0, *c.page, store, base));
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.font, runs[i]->GetFont());
        const uint8_t* color = runs[i]->GetColor();
        EXPECT_EQ(c.red, color[0]);
        EXPECT_EQ(0, color[1]);
        EXPECT_EQ(c.blue, color[2]);
        EXPECT_EQ(c.glyph_base->m_a, runs[i]->GetGlyphBase().m_a);
        EXPECT_EQ(c.page->m_h, runs[i]->GetPageMatrix().m_h);
    }
    runs.clear();
    store.Clear();
}

TEST(TRunTest, RareFactsReadAsSetAndDefaultWhereNeverSet) {
    GlyphStore store;
    std::unique_ptr<TRun> bare = MakeRunOf(store, {{0, 0, 5, 8}});
    std::unique_ptr<TRun> tracked = MakeRunOf(store, {{0, 0, 5, 8}});
    std::unique_ptr<TRun> signed_zero = MakeRunOf(store, {{0, 0, 5, 8}});
    bare->SetSpacing(0);
    bare->SetOverhang(0);
    tracked->SetSpacing(1.5);
    tracked->SetOverhang(0.25);
    tracked->SetBlankCover(42);
    // Spacing of -0 is kept as it is: later sums keep its sign.
    signed_zero->SetSpacing(-0.0);

    EXPECT_EQ(0, bare->GetSpacing());
    EXPECT_EQ(0, bare->GetOverhang());
    EXPECT_TRUE(std::isnan(bare->GetBlankCover()));
    EXPECT_EQ(1.5, tracked->GetSpacing());
    EXPECT_EQ(0.25, tracked->GetOverhang());
    EXPECT_EQ(42, tracked->GetBlankCover());
    EXPECT_TRUE(std::signbit(signed_zero->GetSpacing()));
    EXPECT_EQ(0, signed_zero->GetOverhang());
    bare.reset();
    tracked.reset();
    signed_zero.reset();
    store.Clear();
}

} // namespace
} // namespace plx::PDF
