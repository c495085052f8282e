#include "PDF/LibrarySettings.h"

#include <memory>

namespace plx {

namespace {

struct Holder {
    std::mutex lock;
    std::shared_ptr<LibrarySettings> settings;
    bool ever_created = false;
};

Holder& GetHolder() {
    static Holder holder;
    return holder;
}

// The settings object, made when this is the first request of the process; null after
// Destroy until CreateIfMissing. The reference keeps the object alive while a path is
// copied, even if the library shuts down meanwhile.
std::shared_ptr<LibrarySettings> Current() {
    Holder& holder = GetHolder();
    std::lock_guard guard(holder.lock);
    if (!holder.ever_created) {
        holder.settings = std::make_shared<LibrarySettings>();
        holder.ever_created = true;
    }
    return holder.settings;
}

} // namespace

UString LibrarySettings::Path::Get() const {
    std::lock_guard guard(m_lock);
    return m_value;
}

void LibrarySettings::Path::Set(const UString& value) {
    std::lock_guard guard(m_lock);
    m_value = value;
}

UString LibrarySettings::GetPersistentCachePath() {
    auto settings = Current();
    return settings ? settings->m_persistent_cache_path.Get() : UString();
}

UString LibrarySettings::GetLibraryPath() {
    auto settings = Current();
    return settings ? settings->m_library_path.Get() : UString();
}

UString LibrarySettings::GetTempPath() {
    auto settings = Current();
    return settings ? settings->m_temp_path.Get() : UString();
}

void LibrarySettings::SetTempPath(const UString& path) {
    if (auto settings = Current()) settings->m_temp_path.Set(path);
}

void LibrarySettings::CreateIfMissing() {
    Holder& holder = GetHolder();
    std::lock_guard guard(holder.lock);
    if (!holder.settings) holder.settings = std::make_shared<LibrarySettings>();
    holder.ever_created = true;
}

void LibrarySettings::Destroy() {
    std::shared_ptr<LibrarySettings> old;
    Holder& holder = GetHolder();
    std::lock_guard guard(holder.lock);
    old = std::move(holder.settings);
    holder.ever_created = true;
}

} // namespace plx
