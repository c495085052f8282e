#include "PDF/Quillo.h"

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/stat.h>

#include "Common/Exception.h"
#include "Common/TaskQueueManager.h"
#include "Common/Uni.h"
#include "Filters/StdFile.h"
#include "FontSupport/FreeTypeLibrary.h"
#include "FontSupport/FreeTypeMutex.h"
#include "PDF/BitmapCache/RecentlyUsedCache.h"
#include "PDF/Font/Base14Font.h"
#include "PDF/Font/Program/CIDFontConversion.h"
#include "PDF/Font/FontFileRegistry.h"
#include "PDF/Font/FontImpl.h"
#include "PDF/Font/GlyphNameCaches.h"
#include "PDF/Image/ImageJPXParams.h"
#include "PDF/LibrarySettings.h"
#include "PDF/Resource.h"
#include "Platform/ComApartment.h"
#include "Platform/CryptoLibrary.h"
#include "Platform/OpenFileLimit.h"
#include "Platform/TempFolder.h"
#include "Platform/XmpToolkit.h"
#include "SDF/DocImpl.h"
#include "SDF/Write/JBIG2BatchCompress.h"
#include "SDF/Security/SecurityManager.h"
#include "SDF/TempFile.h"

namespace plx {

namespace {

// Files the library may need open at once: documents, their temporary files, fonts.
constexpr uint64_t kOpenFileLimit = 2048;
constexpr size_t kResourceFileBuffer = 64 * 1024;

struct GlobalLockHolder {
    std::mutex lock;
    std::shared_ptr<std::recursive_mutex> global_lock;
};

GlobalLockHolder& GetGlobalLockHolder() {
    static GlobalLockHolder holder;
    return holder;
}

// Guarded by the global lock.
bool g_initialized = false;
bool g_initializing = false;
int32_t g_com_result = Platform::kComOk;

// The task queue is made once per process.
std::mutex g_queue_lock;
bool g_queue_made = false;

// The resources location of the library settings, as SetResourcesPath last accepted it;
// nothing in this program reads it back.
std::mutex g_location_lock;
UString g_resources_location;

// Puts the initialising flag back however Initialize ends.
class InitializingScope {
public:
    InitializingScope() : m_saved(g_initializing) { g_initializing = true; }
    ~InitializingScope() { g_initializing = m_saved; }
    InitializingScope(const InitializingScope&) = delete;
    InitializingScope& operator=(const InitializingScope&) = delete;

private:
    bool m_saved;
};

bool OpensForReading(const UString& path) {
    // A location that is no file cannot open: said without building the file and the
    // exception its failure raises (every start asks this of a location that is none).
    struct stat st;
    if (::stat(path.ToUtf8().c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    try {
        Filters::StdFile file(path, Filters::StdFile::e_read_mode, kResourceFileBuffer);
        return true;
    } catch (const Common::Exception&) {
        return false;
    }
}


} // namespace

std::shared_ptr<std::recursive_mutex> Quillo::GetGlobalMutex() {
    GlobalLockHolder& holder = GetGlobalLockHolder();
    std::lock_guard guard(holder.lock);
    if (!holder.global_lock) holder.global_lock = std::make_shared<std::recursive_mutex>();
    return holder.global_lock;
}

void Quillo::Initialize() {
    std::shared_ptr<std::recursive_mutex> global_lock = GetGlobalMutex();
    std::lock_guard global(*global_lock);
    InitializingScope initializing;
    if (g_initialized) return;

    std::setlocale(LC_ALL, "C");
    PLX_VERIFY_AS(!(g_com_result < 0 && g_com_result != Platform::kComChangedMode),
                  "(FAILED(gl_coInitializeEx) && gl_coInitializeEx != RPC_E_CHANGED_MODE) == false",
                  "Unable to init COM");
    Uni::InitConverters();

    // The FreeType wrapper keeps its own font-data budget; the cache folder is read here so
    // that the settings object exists from now on. The task queue is made by its first
    // user: making it loads the thread library's allocator, which reading a document never
    // needs.
    GetPersistentCachePath();
    FT::SetGlobalFreeTypeLibrary(std::make_unique<FT::FreeTypeLibrary>());
    FT::GetGlobalFreeTypeLibrary()->SetFreeTypeMutex(&FT::GetFreeTypeMutex());

    PDF::Fnt::InitStandardFontWidths();
    Platform::SetUpCryptoLibrary();
    Platform::RaiseOpenFileLimit(kOpenFileLimit);
    // Not tested here: a failure shows at the next Initialize.
    g_com_result = Platform::InitializeComApartment();
    PDF::Resource::Init();
    // The object layer sits below the cache, so it learns of renamed documents through this.
    SDF::DocImpl::SetRenameHook(&Common::RecentlyUsedCacheImpl::OnFileNameChanged);
    // The decode-filter factory learns from the image layer how a JPEG 2000 image decodes.
    SDF::SetJPXDecodeParamsProvider(&PDF::ImageJPXDecodeParams);
    // The save's pre-save steps that need the library started: queued bi-level images
    // compressed as JBIG2, and the fonts the library created made into embedded CID fonts.
    SDF::DocImpl::SetImageCompressionHook(&SDF::JBIG2BatchCompress);
    SDF::DocImpl::SetFontConversionHook(&PDF::Fnt::ConvertCreatedFonts);
    g_initialized = true;

    // The XMP toolkit is started by its first user (Platform::UseXmpToolkit): reading
    // documents needs none of it.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    SDF::TempFile::RemoveStaleTempFiles({"Kelvora", "Plx"});
}

void Quillo::Terminate() {
    std::shared_ptr<std::recursive_mutex> global_lock = GetGlobalMutex();
    std::lock_guard global(*global_lock);
    if (!g_initialized) return;

    {
        // A queue that no one asked for is not made after the end either.
        std::lock_guard guard(g_queue_lock);
        g_queue_made = true;
    }
    TaskQueueManager::Shutdown();
    SDF::DocImpl::SetRenameHook(nullptr);
    SDF::SetJPXDecodeParamsProvider(nullptr);
    SDF::DocImpl::SetImageCompressionHook(nullptr);
    SDF::DocImpl::SetFontConversionHook(nullptr);
    if (g_com_result != Platform::kComChangedMode) Platform::UninitializeComApartment();
    // The security-handler registry is made again (with the standard handler) on next use.
    SDF::SecurityManager::Terminate();
    // The standard fonts hold faces and objects of the resource document.
    PDF::FontImpl::ReleaseStandardFontImpls();
    FT::SetGlobalFreeTypeLibrary(nullptr);
    PDF::Fnt::ClearFontFileRegistry();
    PDF::Fnt::ReleaseStandardFontWidths();
    PDF::Fnt::ClearGlyphNameCaches();
    PDF::Resource::Terminate();
    Platform::CleanUpCryptoLibrary();
    Platform::TerminateXmpToolkit();
    g_initialized = false;

    // The next Initialize or Terminate makes a fresh lock; this one goes when released.
    GlobalLockHolder& holder = GetGlobalLockHolder();
    std::lock_guard guard(holder.lock);
    holder.global_lock.reset();
}

bool Quillo::IsInitialized() {
    std::shared_ptr<std::recursive_mutex> global_lock = GetGlobalMutex();
    std::lock_guard global(*global_lock);
    return g_initialized && !g_initializing;
}

UString Quillo::GetSystemTempPath() {
    PDF::Resource::LockGuard guard = PDF::Resource::Lock();
    UString path = LibrarySettings::GetTempPath();
    if (path.IsEmpty()) {
        const std::string folder = Platform::GetTempFolder();
        PLX_VERIFY_AS(!folder.empty(), "GetTempPathW(MAX_PATH, path_buf) != 0",
                      "Could not open TEMP path");
        path = UString(folder);
        LibrarySettings::SetTempPath(path);
    }
    return path;
}

UString Quillo::GetPersistentCachePath() {
    return LibrarySettings::GetPersistentCachePath();
}

bool Quillo::SetResourcesPath(const UString& location) {
    PDF::Resource::LockGuard guard = PDF::Resource::Lock();
    UString accepted = location;
    if (!OpensForReading(accepted)) {
        accepted = LibrarySettings::GetLibraryPath() + location;
        if (!OpensForReading(accepted)) return false;
    }
    std::lock_guard location_guard(g_location_lock);
    g_resources_location = accepted;
    return true;
}

TaskQueueImpl* Quillo::GetTaskQueueManager() {
    std::lock_guard guard(g_queue_lock);
    if (!g_queue_made) {
        TaskQueueManager::Create();
        g_queue_made = true;
    }
    return TaskQueueManager::Get();
}

} // namespace plx
