/*
 * Tests the measuring of glyph boxes and the cache that holds them. Each test turns a font of a
 * small in-memory PDF into a text state, asks for glyph boxes through it, then looks at the
 * returned box, the cache's entry counts or the union box kept for the font. Type 3 procedures go
 * to a stub measurer, so their results don't depend on drawing.
 */
#include "PDF/Text/GlyphBoxes.h"

#include <gtest/gtest.h>

#include <memory>

#include "PDF/Font/FontImpl.h"
#include "PDF/Font/FontTestSupport.h"
#include "PDF/Text/GlyphBoxCache.h"
#include "PDF/Text/TextState.h"
#include "SDF/DocImplCaches.h"
#include "Support/PdfBuilder.h"

using plx::PDF::Box;
using plx::PDF::Font;
using plx::PDF::GetGlyphBBox;
using plx::PDF::TextState;

namespace {

// 1 Helvetica, 2 Courier, 3 a Type 3 font whose "a" is a procedure and "b" has none.
std::string FontsFile() {
    // Objects are numbered in the order they are added, and "4 0 R", "5 0 R" and StateOf rely on
    // it: a new object belongs at the end, or those numbers must change too.
    plx::test::PdfBuilder b;
    b.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    b.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
    b.Add("<< /Type /Font /Subtype /Type3 /FontBBox [0 0 10 10] /FontMatrix [0.1 0 0 0.1 0 0] "
          "/CharProcs << /a 4 0 R >> /Encoding << /Differences [97 /a /b] >> "
          "/FirstChar 97 /LastChar 98 /Widths [8 6] >>");
    b.AddStream("", "0 0 8 10 re f");
    b.Add("<< /Type /Catalog >>");
    return b.Build("/Root 5 0 R");
}

// Answers a fixed box for every procedure and counts the calls.
class FixedMeasurer : public plx::PDF::Type3GlyphMeasurer {
public:
    // The box starts right of the origin and ends short of the advance of 8, so a caller that
    // widens it can be told from one that passes it on.
    bool MeasureType3Glyph(plx::SDF::Obj*, plx::SDF::Obj*, Box& box) override {
        ++calls;
        box = {1, 0, 7, 9};
        return true;
    }
    int calls = 0;
};

class GlyphBoxesTest : public plx::test::LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        m_doc = std::make_unique<plx::test::MemoryDoc>(FontsFile());
    }
    void TearDown() override {
        // The document goes before the base class tears down, the reverse of SetUp. States local
        // to a test body are already destroyed by then.
        m_doc.reset();
        LibraryTest::TearDown();
    }
    TextState StateOf(int num) {
        TextState state;
        state.font = Font(m_doc->Obj(num));
        state.font_dict = state.font.GetImpl()->GetSDFObj();
        state.font_type = state.font.GetType();
        if (state.font_type != Font::e_Type3) {
            const uint16_t upm = state.font.GetUnitsPerEm();
            // A font that reports 0 units per em is taken to have 1000.
            state.units_per_em = upm ? upm : 1000;
        }
        return state;
    }

    std::unique_ptr<plx::test::MemoryDoc> m_doc;
    // The fixture is built anew for each test, so entry and call counts start from zero.
    plx::SDF::DocImplCaches m_cache;
    FixedMeasurer m_type3;
};

} // namespace

TEST_F(GlyphBoxesTest, OutlinesGiveBoxesAndBlanksTheirAdvance) {
    const TextState helvetica = StateOf(1);
    Box box;
    ASSERT_TRUE(GetGlyphBBox(&m_cache, helvetica, 'a', box, m_type3));
    EXPECT_EQ(0, box.x1);
    EXPECT_GT(box.x2, 0);
    EXPECT_LT(box.y1, box.y2);
    Box font_box;
    ASSERT_TRUE(plx::PDF::GetFontBox(m_cache, helvetica.font_dict, font_box));
    // With one glyph measured, the font's box is that glyph's box.
    EXPECT_EQ(box, font_box);

    Box space;
    // A blank returns false yet still fills the box: no height, and the advance as its width, 278
    // at 1000 units per em.
    EXPECT_FALSE(GetGlyphBBox(&m_cache, helvetica, ' ', space, m_type3));
    EXPECT_EQ(0, space.x1);
    EXPECT_NEAR(278 * helvetica.units_per_em / 1000, space.x2, 1e-9);
    EXPECT_EQ(space.y1, space.y2);
    EXPECT_FALSE(plx::PDF::FontHasOnlyBlanks(m_cache, helvetica.font_dict));
}

TEST_F(GlyphBoxesTest, EachFontAndCodeIsMeasuredOnce) {
    Box box;
    const TextState helvetica = StateOf(1), courier = StateOf(2);
    GetGlyphBBox(&m_cache, helvetica, 'a', box, m_type3);
    GetGlyphBBox(&m_cache, helvetica, 'a', box, m_type3);
    GetGlyphBBox(&m_cache, courier, 'a', box, m_type3);
    // Three requests make two entries, because the second Helvetica "a" finds the first.
    EXPECT_EQ(2u, m_cache.glyph_boxes.size());
    EXPECT_EQ(2u, m_cache.font_boxes.size());
}

TEST_F(GlyphBoxesTest, AFullCacheStartsAgainAndKeepsTheFontsBoxes) {
    const TextState helvetica = StateOf(1);
    Box first, font_box;
    ASSERT_TRUE(GetGlyphBBox(&m_cache, helvetica, 'a', first, m_type3));
    ASSERT_TRUE(plx::PDF::GetFontBox(m_cache, helvetica.font_dict, font_box));
    // Blanks of another font fill the cache.
    const plx::SDF::Obj* courier = StateOf(2).font_dict;
    // Helvetica's "a" already holds one entry, so the loop stops with the cache exactly full.
    for (uint32_t code = 0; m_cache.glyph_boxes.size() < m_cache.kMaxGlyphs; ++code) {
        plx::PDF::AddBlankGlyph(m_cache, courier, code, Box{0, 0, 1, 0});
    }
    Box again;
    ASSERT_TRUE(GetGlyphBBox(&m_cache, helvetica, 'b', again, m_type3));
    // Only "b" is left: adding it to the full cache dropped the earlier entries.
    EXPECT_EQ(1u, m_cache.glyph_boxes.size());
    ASSERT_TRUE(GetGlyphBBox(&m_cache, helvetica, 'a', again, m_type3));
    EXPECT_EQ(first, again) << "measured again, the same";
    Box kept;
    ASSERT_TRUE(plx::PDF::GetFontBox(m_cache, helvetica.font_dict, kept));
    EXPECT_LE(kept.x1, font_box.x1);
    EXPECT_GE(kept.x2, font_box.x2) << "the font's box is the union of all its glyphs shown";
    EXPECT_FALSE(plx::PDF::FontHasOnlyBlanks(m_cache, helvetica.font_dict));
}

TEST_F(GlyphBoxesTest, Type3GlyphsAreMeasuredByTheirProcedure) {
    const TextState type3 = StateOf(3);
    Box box;
    ASSERT_TRUE(GetGlyphBBox(&m_cache, type3, 'a', box, m_type3));
    // Starts at the origin and reaches the advance (8 in the procedure's units).
    EXPECT_EQ((Box{0, 0, 8, 9}), box);
    EXPECT_FALSE(GetGlyphBBox(&m_cache, type3, 'b', box, m_type3)); // no procedure
    GetGlyphBBox(&m_cache, type3, 'a', box, m_type3);
    // The one call is the first "a"; the repeat came from the cache, and "b" never reached the
    // measurer.
    EXPECT_EQ(1, m_type3.calls);
}
