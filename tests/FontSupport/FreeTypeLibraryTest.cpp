/*
 * Covers the lifetime of the FreeType wrapper: publishing and releasing the global library,
 * starting FreeType on first use, and faces that outlive the library that made them. The library,
 * its instance and its faces share one process-wide mutex, which is handed over after
 * construction. Direct FreeType calls made while faces are in use hold that mutex.
 */
#include "FontSupport/FreeTypeLibrary.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "FontSupport/FaceCache.h"
#include "FontSupport/FontRequest.h"
#include "FontSupport/FreeTypeFace.h"
#include "FontSupport/FreeTypeInstance.h"
#include "FontSupport/FreeTypeMutex.h"
#include "FontSupport/iFontProvider.h"
#include "FontTestFiles.h"

namespace plx::FT {
namespace {

TEST(FreeTypeLibraryTest, GlobalLibraryCanBePublishedReleasedAndPublishedAgain) {
    // Expects that no earlier test in the process has left a library published.
    ASSERT_EQ(nullptr, GetGlobalFreeTypeLibrary());
    // The second round shows that releasing leaves nothing behind that would prevent publishing
    // again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        SetGlobalFreeTypeLibrary(std::make_unique<FreeTypeLibrary>());
        std::shared_ptr<FreeTypeLibrary> lib = GetGlobalFreeTypeLibrary();
        ASSERT_NE(nullptr, lib);
        // A new library has no mutex of its own until one is set.
        EXPECT_EQ(nullptr, lib->GetFreeTypeMutex());
        lib->SetFreeTypeMutex(&GetFreeTypeMutex());
        EXPECT_EQ(&GetFreeTypeMutex(), lib->GetFreeTypeMutex());

        // Font kinds open font files directly on the published library.
        {
            // The inner block frees the mutex before the provider is used.
            std::lock_guard<std::mutex> lock(GetFreeTypeMutex());
            FT_Face face = nullptr;
            ASSERT_EQ(0, FT_New_Face(lib->Get(), test::kNimbusSansType1, 0, &face));
            EXPECT_STREQ("Nimbus Sans", face->family_name);
            EXPECT_NE(0u, FT_Get_Char_Index(face, 'g'));
            // Closed by hand because this face came directly from FreeType, and it must go before
            // the library that owns it.
            FT_Done_Face(face);
        }
        EXPECT_EQ("CachedFontProvider", lib->GetFontProvider().GetName());
        EXPECT_EQ(18u, lib->GetFontProvider().GetName().size());
        EXPECT_EQ(nullptr, lib->GetFontProvider().GetFallbackFont());
        // Drops the local reference first, so it does not keep this library alive past the release
        // below.
        lib.reset();
        SetGlobalFreeTypeLibrary(nullptr);
        EXPECT_EQ(nullptr, GetGlobalFreeTypeLibrary());
    }
    SetGlobalFreeTypeLibrary(nullptr); // releasing twice is harmless
}

// FreeType starts at the first use of the wrapper's instance; faces lock the process-wide
// mutex through the instance, so it must hold the mutex whether it was handed before or after.
TEST(FreeTypeLibraryTest, InstanceHoldsTheMutexHandedBeforeOrAfterItStarts) {
    for (bool mutex_first : {true, false}) {
        SCOPED_TRACE(mutex_first);
        FreeTypeLibrary lib;
        if (mutex_first) lib.SetFreeTypeMutex(&GetFreeTypeMutex());
        // This call starts FreeType, which makes it the dividing line between the two cases.
        ASSERT_NE(nullptr, lib.Get());
        const std::shared_ptr<FreeTypeInstance> instance = lib.GetInstance();
        if (!mutex_first) lib.SetFreeTypeMutex(&GetFreeTypeMutex());
        // When the mutex arrives late, the library has to pass it on to the instance that already
        // exists.
        EXPECT_EQ(&GetFreeTypeMutex(), instance->GetFreeTypeMutex());
        EXPECT_EQ(&GetFreeTypeMutex(), lib.GetFreeTypeMutex());
        EXPECT_EQ(instance, lib.GetInstance());
    }
}

TEST(FreeTypeLibraryTest, FaceHeldPastTheWrapperKeepsFreeTypeAlive) {
    std::shared_ptr<FreeTypeFace> face;
    {
        FreeTypeLibrary lib;
        lib.SetFreeTypeMutex(&GetFreeTypeMutex());
        FontSupport::FontRequest request;
        request.family = "DejaVu Sans";
        lib.GetFaceCache().AddFontData(FontSupport::MakeRequestKey(request, 0, 0).name,
                                       FontData::ReadFile(test::kDejaVuSans));
        // The face leaves the block in the outer variable, while the library and its cache are
        // destroyed at the closing brace.
        face = lib.GetFontProvider().GetFont(request, 768, 72);
        ASSERT_NE(nullptr, face);
    }
    // Declared after face, so the mutex is free again by the time the face is destroyed.
    std::lock_guard<std::mutex> lock(GetFreeTypeMutex());
    EXPECT_NE(0u, FT_Get_Char_Index(face->GetFace(), 0x00E9));
    // Loading an outline needs more than the character map, so it shows that the font bytes are
    // still there too; 0 means success.
    EXPECT_EQ(0, FT_Load_Char(face->GetFace(), 'A', FT_LOAD_NO_SCALE));
}

} // namespace
} // namespace plx::FT
