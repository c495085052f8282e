/*
 * Ties the FreeType instance, the face cache and the provider into one wrapper and keeps the
 * process-wide pointer to it. The instance is made on first request, and the FreeType mutex
 * reaches it either at that moment or later through SetFreeTypeMutex. Callers of
 * GetGlobalFreeTypeLibrary get a shared reference, so replacing the global one does not destroy a
 * wrapper still in use.
 */
#include "FontSupport/FreeTypeLibrary.h"

#include "FontSupport/CachedFontProvider.h"
#include "FontSupport/FaceCache.h"
#include "FontSupport/FreeTypeInstance.h"

namespace plx::FT {

namespace {

struct GlobalLibrary {
    std::mutex mutex;
    std::shared_ptr<FreeTypeLibrary> library;
};

GlobalLibrary& Global() {
    static GlobalLibrary global;
    return global;
}

} // namespace

FreeTypeLibrary::FreeTypeLibrary()
    : mp_face_cache(std::make_unique<FaceCache>(kFontDataBudget, *this)),
      mp_provider(std::make_unique<FontSupport::CachedFontProvider>(*this)) {}

FreeTypeLibrary::~FreeTypeLibrary() {
    {
        std::lock_guard<std::mutex> lock(m_face_cache_mutex);
        mp_face_cache->Clear();
    }
    mp_instance.reset();
    // The provider works over the cache, so it goes first.
    mp_provider.reset();
    mp_face_cache.reset();
}

FT_LibraryRec_* FreeTypeLibrary::Get() const {
    return GetInstance()->Get();
}

const std::shared_ptr<FreeTypeInstance>& FreeTypeLibrary::GetInstance() const {
    // Callers may already hold the FreeType mutex, as SystemFontFace::Open does, so nothing under
    // this lock may take that one.
    std::lock_guard<std::mutex> lock(m_instance_mutex);
    if (!mp_instance) {
        auto instance = std::make_shared<FreeTypeInstance>();
        instance->SetFreeTypeMutex(mp_ft_mutex.load(std::memory_order_acquire));
        mp_instance = std::move(instance);
    }
    return mp_instance;
}

FontSupport::iFontProvider& FreeTypeLibrary::GetFontProvider() {
    return *mp_provider;
}

std::mutex* FreeTypeLibrary::GetFreeTypeMutex() const {
    return mp_ft_mutex.load(std::memory_order_acquire);
}

void FreeTypeLibrary::SetFreeTypeMutex(std::mutex* mutex) {
    // Shares the lock with GetInstance, so an instance being made either reads the new mutex or is
    // already stored and updated here.
    std::lock_guard<std::mutex> lock(m_instance_mutex);
    mp_ft_mutex.store(mutex, std::memory_order_release);
    if (mp_instance) mp_instance->SetFreeTypeMutex(mutex);
}

void SetGlobalFreeTypeLibrary(std::unique_ptr<FreeTypeLibrary> library) {
    std::shared_ptr<FreeTypeLibrary> previous;
    {
        std::lock_guard<std::mutex> lock(Global().mutex);
        previous = std::move(Global().library);
        Global().library = std::move(library);
    }
    // The previous wrapper, when this was its last reference, is destroyed here, outside
    // the lock, since its faces take the FreeType mutex as they close.
}

std::shared_ptr<FreeTypeLibrary> GetGlobalFreeTypeLibrary() {
    std::lock_guard<std::mutex> lock(Global().mutex);
    return Global().library;
}

} // namespace plx::FT
