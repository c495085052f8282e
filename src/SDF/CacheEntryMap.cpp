#include "SDF/CacheEntryMap.h"

#include <system_error>

namespace plx::SDF {

CacheEntryMap::~CacheEntryMap() {
    for (auto& [key, task] : m_entries) {
        if (task->GetState() == 0) task->SetCancelled();
        task->Join();
        task.reset();
    }
    m_entries.clear();
    // The file is only a cache: a file that cannot be removed is left behind.
    if (!m_file.empty()) {
        std::error_code ignored;
        std::filesystem::remove(m_file, ignored);
    }
}

void CacheEntryMap::Insert(const std::string& key, std::shared_ptr<DocTask> task) {
    m_entries[key] = std::move(task);
}

std::shared_ptr<DocTask> CacheEntryMap::Find(const std::string& key) const {
    const auto it = m_entries.find(key);
    return it == m_entries.end() ? nullptr : it->second;
}

} // namespace plx::SDF
