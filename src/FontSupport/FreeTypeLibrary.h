#pragma once

#include <atomic>
#include <memory>
#include <mutex>

struct FT_LibraryRec_;

namespace plx::FontSupport {
class CachedFontProvider;
class iFontProvider;
} // namespace plx::FontSupport

namespace plx::FT {

class FaceCache;
class FreeTypeInstance;

// The library's FreeType wrapper: one FreeType library instance (its memory through
// plx::Mallocator), the face cache with its 8 MiB font data budget, and the cached font
// provider over that cache. Library start-up creates one and publishes it process-wide
// (SetGlobalFreeTypeLibrary), then hands it the process-wide FreeType mutex. The FreeType
// instance is made when it is first asked for (Get, GetInstance): a process that opens no
// font program never starts FreeType and its modules.
//
// Font kinds open their own faces directly on Get() under the FreeType mutex; such a user
// that may outlive the wrapper keeps GetInstance() alive along with its faces.
class FreeTypeLibrary {
public:
    FreeTypeLibrary();
    // Closes the cached faces nobody else holds and releases the instance; faces still held
    // elsewhere keep the instance, and so FreeType, alive until they close.
    ~FreeTypeLibrary();
    FreeTypeLibrary(const FreeTypeLibrary&) = delete;
    FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;

    // Get and GetInstance make the instance on their first call; they raise
    // FreeTypeException "Freetype Library Inititialization Failed: " with the FreeType error
    // when FreeType cannot be set up (and try again on the next call).
    FT_LibraryRec_* Get() const;
    const std::shared_ptr<FreeTypeInstance>& GetInstance() const;

    FaceCache& GetFaceCache() { return *mp_face_cache; }
    // The library's provider. Only tests ask for it: the fonts open their programs on the
    // library directly, and nothing in the program asks the provider for a face.
    FontSupport::iFontProvider& GetFontProvider();

    // The process-wide FreeType mutex, once start-up has stored it; null before.
    std::mutex* GetFreeTypeMutex() const;
    void SetFreeTypeMutex(std::mutex* mutex);

    // The face-cache lock: serialises the face cache; taken before the FreeType mutex.
    std::mutex& GetFaceCacheMutex() { return m_face_cache_mutex; }

    // The font data cache's budget in bytes.
    static constexpr uint32_t kFontDataBudget = 0x800000;

private:
    std::unique_ptr<FaceCache> mp_face_cache;
    mutable std::mutex m_instance_mutex; // guards the making of mp_instance
    mutable std::shared_ptr<FreeTypeInstance> mp_instance;
    std::atomic<std::mutex*> mp_ft_mutex{nullptr};
    std::unique_ptr<FontSupport::CachedFontProvider> mp_provider;
    std::mutex m_face_cache_mutex;
};

// Makes `library` the process-wide FreeType library, releasing the previous one; null only
// releases it (library shut-down). Safe to repeat: start-up, shut-down and start-up again.
void SetGlobalFreeTypeLibrary(std::unique_ptr<FreeTypeLibrary> library);
// The process-wide FreeType library, or null outside start-up and shut-down. Holding the
// pointer keeps the wrapper alive.
std::shared_ptr<FreeTypeLibrary> GetGlobalFreeTypeLibrary();

} // namespace plx::FT
