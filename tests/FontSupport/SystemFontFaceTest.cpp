/*
 * Checks the faces opened for system font files: glyph lookup, advances and metrics converted to
 * thousandths of an em, sharing between callers, and a null result when opening fails. Opening
 * goes through the global FreeType library, so the fixture publishes a new one before each test
 * and releases it afterwards. The expected numbers follow from the 2048-unit em of the fixture
 * fonts.
 */
#include "FontSupport/SystemFontFace.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FontSupport/FreeTypeLibrary.h"
#include "FontSupport/FreeTypeMutex.h"

namespace plx::FontSupport {
namespace {

// The fixture fonts are drawn on a 2048-unit em (tools/make_test_fonts.py).
SystemFontFile Fixture(const char* stem) {
    SystemFontFile file;
    // The macro is a string literal that joins with the folder name at compile time; the stem and
    // extension are added at run time.
    file.path = std::string(PLX_TEST_DATA_DIR "/FontSupport/") + stem + ".ttf";
    file.family = "Glyph Test";
    return file;
}

class SystemFontFaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto library = std::make_unique<FT::FreeTypeLibrary>();
        // Has to come before the move below, which leaves library empty.
        library->SetFreeTypeMutex(&FT::GetFreeTypeMutex());
        FT::SetGlobalFreeTypeLibrary(std::move(library));
    }
    void TearDown() override { FT::SetGlobalFreeTypeLibrary(nullptr); }
};

TEST_F(SystemFontFaceTest, AdvancesAreScaledOnceToThousandUnits) {
    auto face = SystemFontFace::Open(Fixture("GlyphTestSans-Regular"));
    ASSERT_TRUE(face);
    EXPECT_EQ(2048, face->GetUnitsPerEm());
    double advance = 0;
    ASSERT_TRUE(face->GetAdvance(u'X', false, advance));
    // 1400 units give 683.59 and are not rounded. Scaling twice would give about 334.
    EXPECT_DOUBLE_EQ(1400 * 1000.0 / 2048, advance);
    ASSERT_TRUE(face->GetAdvance(u'A', false, advance));
    EXPECT_DOUBLE_EQ(1200 * 1000.0 / 2048, advance);
    // A character the font lacks is drawn as glyph 0, the box of .notdef.
    EXPECT_EQ(0u, face->GetGlyphIndex(0x4E00, false));
    ASSERT_TRUE(face->GetAdvance(0x4E00, false, advance));
    EXPECT_DOUBLE_EQ(1000 * 1000.0 / 2048, advance);
    // With true the value is already a glyph index and is returned as it is; with false it is a
    // character to look up.
    EXPECT_EQ(3u, face->GetGlyphIndex(3, true));
    EXPECT_FALSE(face->GetAdvance(500, true, advance)) << "beyond the glyphs";
}

TEST_F(SystemFontFaceTest, MetricsInThousandUnits) {
    auto sans = SystemFontFace::Open(Fixture("GlyphTestSans-Italic"));
    auto mono = SystemFontFace::Open(Fixture("GlyphTestMono-Regular"));
    ASSERT_TRUE(sans && mono);
    const SystemFontMetrics m = sans->GetMetrics();
    // Metrics are whole numbers with the fraction cut off: 1900 * 1000 / 2048 is 927.73 and gives
    // 927, not 928.
    EXPECT_EQ(927, m.ascent); // 1900 / 2048
    EXPECT_EQ(-244, m.descent);
    // Equals ascent minus descent: 927 + 244.
    EXPECT_EQ(1171, m.cell_height);
    EXPECT_EQ(537, m.avg_width);
    EXPECT_EQ(683, m.max_width);
    EXPECT_EQ(683, m.bbox[2]);
    EXPECT_DOUBLE_EQ(-12, m.italic_angle);
    EXPECT_TRUE(m.italic);
    EXPECT_FALSE(m.fixed_pitch);
    EXPECT_TRUE(mono->GetMetrics().fixed_pitch);
    EXPECT_FALSE(mono->GetMetrics().italic);
}

TEST_F(SystemFontFaceTest, OneFacePerFileWhileHeld) {
    auto first = SystemFontFace::Open(Fixture("GlyphTestSans-Regular"));
    auto second = SystemFontFace::Open(Fixture("GlyphTestSans-Regular"));
    // Both descriptions name the same file, so while first is held the second call returns the
    // same object.
    EXPECT_EQ(first, second);
    EXPECT_NE(first, SystemFontFace::Open(Fixture("GlyphTestSans-Bold")));
    EXPECT_EQ(nullptr, SystemFontFace::Open(Fixture("NoSuchFont")));
    SystemFontFile not_a_font;
    // The path is set directly because Fixture would add its own folder and a .ttf ending. Content
    // that is no font gives null, just as a missing file does.
    not_a_font.path = PLX_TEST_DATA_DIR "/Corpus/PageKnownDifferences.tsv";
    EXPECT_EQ(nullptr, SystemFontFace::Open(not_a_font));
}

TEST_F(SystemFontFaceTest, NoFreeTypeLibraryNoFace) {
    // Undoes what SetUp published; TearDown then releases once more, which does no harm.
    FT::SetGlobalFreeTypeLibrary(nullptr);
    EXPECT_EQ(nullptr, SystemFontFace::Open(Fixture("GlyphTestSans-Regular")));
}

} // namespace
} // namespace plx::FontSupport
