/*
 * Checks how glyph outlines are read from a FreeType face into path operators and points, and how
 * a font descriptor is filled from a face. A test opens a fixture font with Open and then calls
 * Outline, which overwrites the shared m_ops and m_pts, so results have to be compared before the
 * next call. The font's bytes stay in m_program because the face reads from them until TearDown
 * closes it.
 */
#include "PDF/Font/Program/GlyphOutline.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "FontSupport/FreeTypeMutex.h"
#include "PDF/Font/Program/FaceMetrics.h"
#include "PDF/Font/FontImpl.h"
#include "PDF/Font/FontTestSupport.h"
#include "SDF/Objects/Dict.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Fnt {
namespace {

using test::ReadFontFixture;

// A face of a fixture program, closed with the test.
class FaceTest : public test::LibraryTest {
protected:
    FT_Face Open(const char* fixture) {
        m_program = ReadFontFixture(fixture);
        EXPECT_TRUE(FontImpl::OpenFaceFromMemory(reinterpret_cast<const uint8_t*>(m_program.data()),
                                                 m_program.size(), &m_face, false));
        return m_face;
    }
    void TearDown() override {
        if (m_face) {
            // The lock ends with this block, so it is no longer held when the base class tears
            // down.
            std::lock_guard<std::mutex> lock(FT::GetFreeTypeMutex());
            FT_Done_Face(m_face);
        }
        LibraryTest::TearDown();
    }

    bool Outline(uint32_t code, bool is_glyph_index, double width) {
        // The direct LoadGlyphOutline and descriptor calls in the tests don't go through this
        // helper and so run without its lock.
        std::lock_guard<std::mutex> lock(FT::GetFreeTypeMutex());
        m_ops.clear();
        m_pts.clear();
        return LoadGlyphOutline(m_face, code, is_glyph_index, width, m_ops, m_pts, true);
    }

    std::string m_program;
    FT_Face m_face = nullptr;
    std::vector<uint8_t> m_ops;
    std::vector<double> m_pts;
};

TEST_F(FaceTest, OutlinesAreNarrowedToTheWidthAskedFor) {
    Open("BoxCFF.otf");
    // "A" is 600 units wide in a 1000-unit face.
    ASSERT_TRUE(Outline('A', false, 450));
    // Six operators go with five points: the closing 6 takes none.
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 2, 2, 2, 6}), m_ops);
    // The box is 600 wide, from 50 to 650, and 450 / 600 is 0.75, so x becomes 37.5 and 487.5.
    // Heights are not scaled.
    EXPECT_EQ((std::vector<double>{37.5, 0, 37.5, -700, 487.5, -700, 487.5, 0, 37.5, 0}), m_pts);
    ASSERT_TRUE(Outline('A', false, 900));
    // 900 is more than the glyph's 600, and a glyph is never widened to fit: the points keep their
    // own x values.
    EXPECT_EQ((std::vector<double>{50, 0, 50, -700, 650, -700, 650, 0, 50, 0}), m_pts);
}

TEST_F(FaceTest, EveryContourIsClosed) {
    Open("BoxCFF.otf");
    ASSERT_TRUE(Outline('2', false, 1000));
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 2, 2, 2, 6, 1, 2, 2, 2, 2, 6}), m_ops);
}

TEST_F(FaceTest, SymbolCodesAreFoundInTheF0Area) {
    Open("SymbolF0.ttf");
    // Symbol fonts by convention place code c at 0xF000 + c, so 0x41 is to be found as 0xF041.
    EXPECT_TRUE(Outline(0x41, false, 2000));
    EXPECT_FALSE(m_ops.empty());
    EXPECT_TRUE(Outline(2, true, 2000)) << "glyph index 2";
    EXPECT_TRUE(Outline(0x43, false, 2000)) << "no glyph: glyph 0, which is empty";
    // An empty glyph counts as success and leaves a lone closing operator, unlike an index out of
    // range, which returns false.
    EXPECT_EQ(std::vector<uint8_t>{6}, m_ops);
    EXPECT_FALSE(Outline(99, true, 2000)) << "beyond the glyph count";
    std::vector<uint8_t> ops;
    std::vector<double> pts;
    EXPECT_FALSE(LoadGlyphOutline(nullptr, 0x41, false, 1000, ops, pts, false));
}

TEST_F(FaceTest, DescriptorFromAFace) {
    FT_Face face = Open("BoxCFF.otf");
    SDF::Dict descriptor;
    EXPECT_TRUE(FreeTypeInitFontDescriptor(face, &descriptor));
    EXPECT_STREQ("FontDescriptor", descriptor.FindObj(SDF::e_Type)->GetName());
    EXPECT_STREQ("BoxCFF", descriptor.FindObj(SDF::e_FontName)->GetName()) << "blanks dropped";
    struct Entry {
        SDF::PredefinedName key;
        double value;
    } entries[] = {
        {SDF::e_Ascent, 800},   {SDF::e_Descent, -200},  {SDF::e_ItalicAngle, 0},
        {SDF::e_Flags, 4},      {SDF::e_CapHeight, 700}, {SDF::e_StemV, 80},
        {SDF::e_MaxWidth, 900}, {SDF::e_AvgWidth, 550},
    };
    for (const Entry& e : entries) {
        const SDF::Obj* value = descriptor.FindObj(e.key);
        ASSERT_NE(nullptr, value) << e.key;
        EXPECT_DOUBLE_EQ(e.value, value->GetNumber()) << e.key;
    }
    const SDF::Obj* bbox = descriptor.FindObj(SDF::e_FontBBox);
    ASSERT_EQ(4u, bbox->Size());
    EXPECT_DOUBLE_EQ(50, bbox->GetAt(0)->GetNumber());
    EXPECT_DOUBLE_EQ(850, bbox->GetAt(2)->GetNumber());
    // The face is now sized at 1000 units per em.
    uint32_t advance = 0;
    EXPECT_TRUE(FreeTypeGetCharAdvance(face, 'A', advance));
    // This is the advance, 700, not the 600 of the drawn box that the outline test scales by.
    EXPECT_EQ(700u, advance);
}

} // namespace
} // namespace plx::PDF::Fnt
