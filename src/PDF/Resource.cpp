#include "PDF/Resource.h"

#include <map>
#include <span>
#include <string>

#include "Common/Exception.h"
#include "Filters/ExtBufInputFilter.h"
#include "PDF/Color/PredefinedColorSpaces.h"
#include "PDF/Font/CMapStm.h"
#include "PDF/Font/CMapTable.h"
#include "PDF/Font/Type1Font.h"
#include "PDF/LibrarySettings.h"
#include "PDF/ResourceData.h"
#include "SDF/Objects/DictIterator.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"
#include "SDF/Objects/PredefinedNames.h"
#include "SDF/SDFDoc.h"

namespace plx::PDF {

namespace {

// The holder of the resources lock. A guard keeps its own reference, so the lock outlives
// every hold even when Terminate empties the holder meanwhile.
struct LockHolder {
    std::mutex lock;
    std::shared_ptr<std::recursive_mutex> resources_lock;
    bool ever_created = false;
};

LockHolder& GetLockHolder() {
    static LockHolder holder;
    return holder;
}

// `create_always`: Init and Terminate make a missing lock; Lock makes it only on the first
// use of the process.
std::shared_ptr<std::recursive_mutex> CurrentLock(bool create_always) {
    LockHolder& holder = GetLockHolder();
    std::lock_guard guard(holder.lock);
    if (!holder.resources_lock && (create_always || !holder.ever_created)) {
        holder.resources_lock = std::make_shared<std::recursive_mutex>();
        holder.ever_created = true;
    }
    return holder.resources_lock;
}

// Held through Terminate; made at the first Terminate and kept to the end of the process.
std::mutex& GetTerminationLock() {
    static std::mutex lock;
    return lock;
}

// The open resource document; guarded by the resources lock.
std::unique_ptr<SDF::SDFDoc> g_resource_doc;
// Set by Init, cleared by Terminate: the document is to be opened on its first use.
bool g_available = false;

// Opens the document on its first use after Init.
void OpenWhenAvailable() {
    if (g_available && !g_resource_doc) Resource::OpenResourceDoc();
}

// The built-in CMaps parsed so far, by name; guarded by the resources lock. The entries are
// immutable: GetCMap hands out copies that share their tables.
std::map<std::string, std::shared_ptr<const Fnt::CMapStm>, std::less<>> g_cmaps;

// The trailer's strict entry (/F or /C) of the open document.
SDF::Obj* TrailerEntry(SDF::PredefinedName key) {
    return g_resource_doc->GetTrailer()->Get(SDF::Name(key)).Value();
}

void OpenOrRaise() {
    Resource::OpenResourceDoc();
    PLX_VERIFY_AS(g_resource_doc, "ResImpl::gl_quillo_resources",
                  "Cannot find or load Quillo resources");
}

} // namespace

Resource::LockGuard::LockGuard(std::shared_ptr<std::recursive_mutex> lock)
    : m_lock(std::move(lock)) {
    if (m_lock) m_lock->lock();
}

Resource::LockGuard& Resource::LockGuard::operator=(LockGuard&& other) noexcept {
    if (this != &other) {
        if (m_lock) m_lock->unlock();
        m_lock = std::move(other.m_lock);
    }
    return *this;
}

Resource::LockGuard::~LockGuard() {
    if (m_lock) m_lock->unlock();
}

Resource::LockGuard Resource::Lock() {
    return LockGuard(CurrentLock(false));
}

void Resource::Init() {
    LockGuard guard(CurrentLock(true));
    if (g_resource_doc) return;
    LibrarySettings::CreateIfMissing();
    Color::PredefinedColorSpaces::CreateIfMissing();
    g_available = true;
}

void Resource::OpenResourceDoc() {
    LockGuard guard = Lock();
    if (g_resource_doc) return;
    std::span<const uint8_t> bytes = GetResourceDocBytes();
    auto input = std::make_unique<Filters::ExtBufInputFilter>(bytes.data(), bytes.size());
    g_resource_doc = std::make_unique<SDF::SDFDoc>(std::move(input));
}

void Resource::Terminate() {
    // Released in the reverse order: the resources lock first, the termination lock last.
    std::unique_lock termination(GetTerminationLock(), std::defer_lock);
    LockGuard guard(CurrentLock(true));
    termination.lock();
    g_available = false;
    g_resource_doc.reset();
    g_cmaps.clear();
    LibrarySettings::Destroy();
    Color::PredefinedColorSpaces::Destroy();
    LockHolder& holder = GetLockHolder();
    std::lock_guard holder_guard(holder.lock);
    holder.resources_lock.reset();
}

SDF::SDFDoc* Resource::GetDoc() {
    LockGuard guard = Lock();
    OpenWhenAvailable();
    return g_resource_doc.get();
}

SDF::Obj* Resource::FindBase14FontDict(const SDF::Name& name) {
    LockGuard guard = Lock();
    OpenOrRaise();
    return TrailerEntry(SDF::e_F)->FindObj(name);
}

std::unique_ptr<Fnt::Type1Font> Resource::GetBase14Font(const SDF::Name& name) {
    LockGuard guard = Lock();
    OpenOrRaise();
    return std::make_unique<Fnt::Type1Font>(TrailerEntry(SDF::e_F)->FindObj(name));
}

bool Resource::IsRecognizedCMap(const char* name) {
    LockGuard guard = Lock();
    OpenOrRaise();
    return TrailerEntry(SDF::e_C)->FindObj(SDF::Name(name)) != nullptr;
}

std::unique_ptr<Filters::Filter> Resource::GetCMapProgram(const SDF::Obj& name) {
    LockGuard guard = Lock();
    OpenWhenAvailable();
    if (!g_resource_doc) return nullptr;
    const SDF::Name key(name.GetName());
    return TrailerEntry(SDF::e_C)->Get(key).Value()->GetDecodedStream();
}

std::unique_ptr<Fnt::CMapStm> Resource::GetCMap(const SDF::Obj& name) {
    LockGuard guard = Lock();
    if (!g_available && !g_resource_doc) return nullptr;
    const char* text = name.GetName();
    auto it = g_cmaps.find(text);
    if (it == g_cmaps.end()) {
        // The build read every predefined program into tables: a process takes them
        // without opening the document or parsing a program.
        std::shared_ptr<const Fnt::CMapStm> cmap;
        Fnt::CompiledCMap compiled;
        if (Fnt::CMapTable::FindCompiled(GetCMapTableBytes(), text, compiled)) {
            cmap =
                std::make_shared<const Fnt::CMapStm>(text, compiled.parent, compiled.vertical,
                                                     Fnt::CMapTable::FromCompiled(compiled.table));
        } else {
            std::unique_ptr<Filters::Filter> program = GetCMapProgram(name);
            if (!program) return nullptr;
            cmap = std::make_shared<const Fnt::CMapStm>(text, *program);
        }
        it = g_cmaps.emplace(text, std::move(cmap)).first;
    }
    return std::make_unique<Fnt::CMapStm>(*it->second);
}

std::unique_ptr<Filters::Filter> Resource::GetIdentityCMap() {
    std::span<const uint8_t> bytes = GetIdentityCMapBytes();
    return std::make_unique<Filters::ExtBufInputFilter>(bytes.data(), bytes.size());
}

} // namespace plx::PDF
