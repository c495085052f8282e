/*
 * Drives the face cache through its library and provider: font bytes are registered under a
 * request name, then faces are asked for by request, character size and resolution. The fixture
 * hands the library the process-wide mutex before any face is made, and its helpers keep the name
 * used for storing equal to the one used for looking up. The cases cover sharing by size, the
 * limit on recently used faces, parallel callers and recovery after unreadable data.
 */
#include "FontSupport/FaceCache.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "FontSupport/CachedFontProvider.h"
#include "FontSupport/FontRequest.h"
#include "FontSupport/FreeTypeException.h"
#include "FontSupport/FreeTypeFace.h"
#include "FontSupport/FreeTypeLibrary.h"
#include "FontSupport/FreeTypeMutex.h"
#include "FontTestFiles.h"
#include "Support/Raises.h"

namespace plx::FT {
namespace {

using FontSupport::FontRequest;

class FaceCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_library.SetFreeTypeMutex(&GetFreeTypeMutex());
        m_request.family = "DejaVu Sans";
        m_request.style = 0x6;
        m_data = FontData::ReadFile(test::kDejaVuSans);
    }
    void AddData() {
        // The name part of the key carries no size or resolution, so zeros serve here and the
        // stored bytes answer requests of any size.
        Cache().AddFontData(FontSupport::MakeRequestKey(m_request, 0, 0).name, m_data);
    }
    FaceCache& Cache() { return m_library.GetFaceCache(); }
    std::shared_ptr<FreeTypeFace> Get(uint32_t char_size) {
        return m_library.GetFontProvider().GetFont(m_request, char_size, 72);
    }

    FreeTypeLibrary m_library;
    FontRequest m_request;
    std::shared_ptr<FontData> m_data;
};

TEST_F(FaceCacheTest, RequestWithoutCachedDataGivesNoFace) {
    // Without AddData there are no bytes under the request name, and the answer is a null pointer
    // rather than an exception.
    EXPECT_EQ(nullptr, Get(768));
    EXPECT_EQ(nullptr, Cache().GetFace(m_request, 768, 72, "no such data"));
}

TEST_F(FaceCacheTest, OneSizedNameSharesOneFace) {
    AddData();
    std::shared_ptr<FreeTypeFace> a = Get(768);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(a, Get(768));
    std::shared_ptr<FreeTypeFace> b = Get(960);
    ASSERT_NE(nullptr, b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->GetFontData(), b->GetFontData()); // one program behind both
    EXPECT_EQ(960u, b->GetCharSizeX());
}

TEST_F(FaceCacheTest, DataNameIsSearchedBeforeTheRequestName) {
    Cache().AddFontData("dejavu.ttf", m_data);
    // Only the explicit data name can match here, because nothing has been stored under the
    // request name yet.
    std::shared_ptr<FreeTypeFace> face = Cache().GetFace(m_request, 768, 72, "dejavu.ttf");
    ASSERT_NE(nullptr, face);
    // The data now sits under the request name too, so another size finds it alone.
    EXPECT_NE(nullptr, Get(1024));
}

TEST_F(FaceCacheTest, NinthFaceLeavesTheRecentListButAHeldFaceStaysShared) {
    struct Case {
        const char* what;
        bool hold_first;
    };
    // A fresh library for each case keeps the recent lists apart, so faces from the first case
    // cannot count in the second.
    for (const Case& c : {Case{"held by the caller", true}, Case{"not held", false}}) {
        SCOPED_TRACE(c.what);
        FreeTypeLibrary library;
        library.SetFreeTypeMutex(&GetFreeTypeMutex());
        library.GetFaceCache().AddFontData(FontSupport::MakeRequestKey(m_request, 0, 0).name,
                                           m_data);
        auto get = [&](uint32_t size) {
            return library.GetFontProvider().GetFont(m_request, size, 72);
        };
        std::shared_ptr<FreeTypeFace> first = get(100);
        // The weak pointer watches the first face without keeping it alive, which leaves the cache
        // as its sole possible owner once first is reset.
        std::weak_ptr<FreeTypeFace> first_weak = first;
        if (!c.hold_first) {
            first.reset();
        }
        // Sizes 101 to 107 add seven faces to the one of size 100, which fills the list of eight
        // exactly.
        for (uint32_t size = 101; size < 101 + FaceCache::kRecentFaces - 1; ++size) {
            get(size);
        }
        EXPECT_FALSE(first_weak.expired()); // eight faces: the first is still recent
        get(200);                           // the ninth
        EXPECT_EQ(c.hold_first, !first_weak.expired());
        if (c.hold_first) {
            // The face has left the recent list, yet the request must still find the living object
            // instead of opening a second one for the same size.
            EXPECT_EQ(first, get(100));
        }
    }
}

TEST_F(FaceCacheTest, ConcurrentRequestsShareFacesPerSize) {
    AddData();
    constexpr int kThreads = 8;
    // Sized before the threads start, so each thread writes its own element and the vector never
    // reallocates under them.
    std::vector<std::shared_ptr<FreeTypeFace>> faces(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([this, &faces, i] {
            for (int round = 0; round < 20; ++round) {
                faces[i] = Get(i % 2 ? 768 : 960);
            }
        });
    }
    for (std::thread& t : threads) {
        // All threads must be joined before faces is read, since the elements are written without
        // a lock.
        t.join();
    }
    for (int i = 0; i < kThreads; ++i) {
        ASSERT_NE(nullptr, faces[i]);
        // Even threads asked for 960 and odd ones for 768, so faces[0] and faces[1] stand for the
        // two groups.
        EXPECT_EQ(faces[i % 2], faces[i]);
    }
    EXPECT_NE(faces[0], faces[1]);
}

TEST_F(FaceCacheTest, DamagedDataRaisesAndCachesNoFace) {
    FontRequest broken;
    broken.family = "Broken";
    Cache().AddFontData("Broken", std::make_shared<FontData>(std::vector<uint8_t>(64, 0)));
    // The second attempt must fail just like the first, which shows that a failed load leaves no
    // half-made face behind to be returned.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        EXPECT_RAISES_IN(Cache().GetFace(broken, 768, 72), "FreeType error",
                         "Error loading font file ", "plx::FT::FreeTypeFace::FreeTypeFace");
    }
    // The lock and the FreeType mutex were released on the way out.
    AddData();
    EXPECT_NE(nullptr, Get(768));
}

} // namespace
} // namespace plx::FT
