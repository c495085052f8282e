#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "SDF/DocTask.h"

namespace plx::SDF {

// The document's table of background tasks, by key, with the file in which they keep what
// they make. The document owns the table (none until a task is registered) and destroys it
// before anything else: destruction cancels every unfinished task, waits for every worker
// thread, and removes the table's file.
class CacheEntryMap {
public:
    explicit CacheEntryMap(std::filesystem::path file = {}) : m_file(std::move(file)) {}
    CacheEntryMap(const CacheEntryMap&) = delete;
    CacheEntryMap& operator=(const CacheEntryMap&) = delete;
    ~CacheEntryMap();

    // Registers `task` under `key`, replacing an earlier entry of that key.
    void Insert(const std::string& key, std::shared_ptr<DocTask> task);
    // The task of `key`, or null.
    std::shared_ptr<DocTask> Find(const std::string& key) const;
    size_t Size() const { return m_entries.size(); }

private:
    std::map<std::string, std::shared_ptr<DocTask>> m_entries;
    std::filesystem::path m_file;
};

} // namespace plx::SDF
