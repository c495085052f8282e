/*
 * Opens faces straight from font bytes and checks what the constructor sets up: the character map
 * it selects, the size it applies, the box-font flag and the exception it raises on failure. The
 * fixture's Open helpers take the process-wide mutex around construction, and tests that call
 * FreeType themselves take it again afterwards. Fonts with odd character maps or descriptions are
 * made by patching a real font in memory.
 */
#include "FontSupport/FreeTypeFace.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <mutex>

#include "FontSupport/FreeTypeException.h"
#include "FontSupport/FreeTypeLibrary.h"
#include "FontSupport/FreeTypeMutex.h"
#include "FontTestFiles.h"
#include "Support/Raises.h"

namespace plx::FT {
namespace {

class FreeTypeFaceTest : public ::testing::Test {
protected:
    void SetUp() override { m_library.SetFreeTypeMutex(&GetFreeTypeMutex()); }

    std::shared_ptr<FreeTypeFace> Open(std::shared_ptr<FontData> data, uint32_t char_size = 768,
                                       uint32_t resolution = 72) {
        // The mutex is not recursive, so a caller must not hold it when calling Open; it is free
        // again once the face is returned.
        std::lock_guard<std::mutex> lock(GetFreeTypeMutex());
        return std::make_shared<FreeTypeFace>(m_library, std::move(data), char_size, resolution);
    }
    std::shared_ptr<FreeTypeFace> Open(std::vector<uint8_t> bytes) {
        return Open(std::make_shared<FontData>(std::move(bytes)));
    }

    FreeTypeLibrary m_library;
};

TEST_F(FreeTypeFaceTest, OpensRealFontsFromMemoryWithAUnicodeMap) {
    for (const char* path :
         {test::kDejaVuSans, test::kNimbusSansType1, test::kNimbusSansOpenType}) {
        SCOPED_TRACE(path);
        std::shared_ptr<FontData> data = FontData::ReadFile(path);
        std::shared_ptr<FreeTypeFace> face = Open(data);
        FT_Face ft = face->GetFace();
        ASSERT_NE(nullptr, ft);
        EXPECT_EQ(data, face->GetFontData());
        // The face works on the bytes of the shared data and not on a copy, so that data has to
        // live as long as the face does.
        EXPECT_EQ(data->GetData(), face->GetMemoryBase());
        EXPECT_EQ(data->GetSize(), face->GetMemorySize());
        ASSERT_NE(nullptr, ft->charmap);
        EXPECT_EQ(FT_ENCODING_UNICODE, ft->charmap->encoding);
        // Taken after Open, which locks the same mutex, and declared after face, so it is released
        // before the face is destroyed.
        std::lock_guard<std::mutex> lock(GetFreeTypeMutex());
        EXPECT_NE(0u, FT_Get_Char_Index(ft, 'A'));
        // Sizes are in 1/64 point: 768 / 64 is 12 points, and at 72 dpi one point is one pixel.
        EXPECT_EQ(12, ft->size->metrics.x_ppem); // 12 points at 72 dpi
        EXPECT_EQ(768u, face->GetCharSizeX());
        EXPECT_EQ(768u, face->GetCharSizeY());
        EXPECT_EQ(72u, face->GetResolution());
        EXPECT_FALSE(face->GetBoxFontFlag());
    }
}

TEST_F(FreeTypeFaceTest, CharacterSizeZeroLeavesTheFaceUnsized) {
    std::shared_ptr<FreeTypeFace> face = Open(FontData::ReadFile(test::kDejaVuSans), 0, 72);
    EXPECT_EQ(0u, face->GetCharSizeX());
    // With no size requested, the pixel size stays at 0 instead of falling back to some default.
    EXPECT_EQ(0, face->GetFace()->size->metrics.x_ppem);
}

TEST_F(FreeTypeFaceTest, DamagedProgramRaisesFreeTypeError) {
    const std::vector<uint8_t> font = test::ReadFontFile(test::kDejaVuSans);
    // Guards the 100-byte prefix taken below, which would run past the end of a font that could
    // not be read.
    ASSERT_GT(font.size(), 1000u);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"truncated header", std::vector<uint8_t>(font.begin(), font.begin() + 100)},
        {"not a font", std::vector<uint8_t>(4096, 0x41)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            Open(c.bytes);
            // Reached only when no exception came; without it a font that opened by mistake would
            // pass unnoticed.
            ADD_FAILURE() << "expected FreeTypeException";
        } catch (const FreeTypeException& e) {
            EXPECT_EQ("FreeType error", e.GetCondExpr());
            EXPECT_EQ("Error loading font file ", e.GetMessage());
            EXPECT_EQ("plx::FT::FreeTypeFace::FreeTypeFace", e.GetFunction());
            // The failure comes from FreeType itself, so its error code is passed on.
            EXPECT_NE(0, e.GetErrorCode());
            EXPECT_STREQ("unspecified", e.GetTypeName());
        }
    }
}

TEST_F(FreeTypeFaceTest, SymbolMapIsTakenWhenNoUnicodeMapExists) {
    std::shared_ptr<FreeTypeFace> face =
        Open(test::WithCmapPlatform(test::ReadFontFile(test::kDejaVuSans), 3, 0));
    ASSERT_NE(nullptr, face->GetFace()->charmap);
    EXPECT_EQ(3, face->GetFace()->charmap->platform_id);
    EXPECT_EQ(0, face->GetFace()->charmap->encoding_id);
}

TEST_F(FreeTypeFaceTest, FaceWithoutUnicodeOrSymbolMapFailsToOpen) {
    // Platform 1 is Macintosh. The glyph names have to go as well, or FreeType could build a
    // Unicode map from them and the face would open.
    const std::vector<uint8_t> mac_only = test::WithoutGlyphNames(
        test::WithCmapPlatform(test::ReadFontFile(test::kDejaVuSans), 1, 0));
    EXPECT_RAISES_IN(Open(mac_only), "FreeType error", "Unable to select UC2 or symbol Charmap",
                     "plx::FT::FreeTypeFace::FreeTypeFace");
    try {
        // Opened a second time to reach the error code; the check above has already shown that it
        // throws.
        Open(mac_only);
    } catch (const FreeTypeException& e) {
        // No FreeType call failed here: the face loaded and merely lacked a usable map, so the
        // code stays 0.
        EXPECT_EQ(0, e.GetErrorCode());
    }
}

TEST_F(FreeTypeFaceTest, BoxFontIsRecognisedByItsDescription) {
    const std::vector<uint8_t> font = test::ReadFontFile(test::kDejaVuSans);
    EXPECT_TRUE(Open(test::WithDescription(font, "kelvora box font"))->GetBoxFontFlag());
    // One letter in the wrong case is enough to miss, and so is the shortened text below.
    EXPECT_FALSE(Open(test::WithDescription(font, "kelvora box fonT"))->GetBoxFontFlag());
    EXPECT_FALSE(Open(test::WithDescription(font, "kelvora box"))->GetBoxFontFlag());
}

} // namespace
} // namespace plx::FT
