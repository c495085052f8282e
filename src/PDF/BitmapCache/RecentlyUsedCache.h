#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>

#include "Common/UString.h"

namespace plx::Platform {
class FileLock;
}

namespace plx::Common {

// The key of a document file in the recently-used cache: its absolute path (canonical when
// the file exists) with every run of the characters ?%*:|"<>. space \ / made one "_"; a
// result longer than 100 UTF-16 units is replaced by a 16-digit upper-case hexadecimal
// hash. Raises when the path is not valid Unicode.
UString GetCacheKey(const UString& file_name);

// The image file of `key` in the cache folder: the key with the extension ".png".
std::filesystem::path GetCacheImagePath(const UString& key, const std::filesystem::path& folder);

// An on-disk cache of images of documents, most recently used first, in a folder of its own
// ("recently_used_cache") that only the current user can reach: the record file
// "record.plx" lists the entries, "lock.plx" is locked exclusively for the life of the
// instance so that two instances never share the folder, and each entry may have an image
// file named by its key. The cache trims itself to 25 entries, 150 MB and 5 % of the free
// space of its volume, dropping the least recently used entries and their images.
//
// One instance serves the process (GetInstance); tests and tools may build others over
// folders of their own. Every operation holds one process-wide recursive lock. Record and
// lock files are never opened through a symbolic link.
class RecentlyUsedCacheImpl {
public:
    struct Entry {
        UString m_key;
        int64_t m_a = 0;
        int64_t m_b = 0;
        int64_t m_c = 0;
        int64_t m_d = 0; // size in bytes of the entry's image
    };

    static constexpr uint64_t kMaxEntries = 25;
    static constexpr uint64_t kMaxBytes = 0x9600000; // 150 MB
    static constexpr double kMaxSpaceShare = 0.05;
    // How long an instance waits for a cache folder that another process holds.
    static constexpr std::chrono::milliseconds kDefaultLockWait{5000};

    // Opens the cache folder "recently_used_cache" in `root` (made when missing; `root`
    // must exist), locks it, reads its record and drops the entries whose images are
    // missing and the files that belong to no entry. Raises plx::Common::Exception when the
    // folder is not the user's own, a record or lock file is a symbolic link, or another
    // holder keeps the folder locked for `lock_wait`; filesystem errors arrive as
    // std::filesystem::filesystem_error.
    explicit RecentlyUsedCacheImpl(const std::filesystem::path& root,
                                   std::chrono::milliseconds lock_wait = kDefaultLockWait);
    ~RecentlyUsedCacheImpl();
    RecentlyUsedCacheImpl(const RecentlyUsedCacheImpl&) = delete;
    RecentlyUsedCacheImpl& operator=(const RecentlyUsedCacheImpl&) = delete;

    // The process's instance, made on first use in the folder that SetCacheRoot gave, else
    // in the user's cache folder. Its failures raise "Unable to create RecentlyUsedCache
    // Singleton: \n" and the cause; a later call tries again.
    static RecentlyUsedCacheImpl& GetInstance();
    static bool HasInstance();
    // Where GetInstance makes its folder; empty (the default) means the user's cache folder
    // (see Platform::MakeUserCacheFolder). Takes effect for an instance not yet made.
    static void SetCacheRoot(const std::filesystem::path& root);
    // A document's file name changed: when the process's instance exists, RenameFile on it.
    // Never raises on account of the cache and never makes the instance.
    static void OnFileNameChanged(const UString& old_name, const UString& new_name);

    // When the most recent entry is `old_name`'s, gives `new_name` a copy of its image and
    // makes `new_name` the most recent entry; otherwise nothing.
    void RenameFile(const UString& old_name, const UString& new_name);
    // Makes `file_name`'s entry the most recent one (adding it when missing), trims, and
    // rewrites the record.
    void Touch(const UString& file_name);
    // Rewrites the record file; raises "Unable to write the record file to disk." when it
    // cannot be written.
    void WriteListToDisk();

    // The entries, most recent first; valid until the next operation.
    const std::list<Entry>& GetEntries() const { return m_entries; }
    uint64_t GetTotalSize() const { return m_total; }
    const std::filesystem::path& GetFolder() const { return m_folder; }

private:
    void ReadListFromDisk();
    // Removes everything in the folder except the lock file.
    void ClearFolder();
    void Reconcile();
    void Trim();
    bool IsOverLimit() const;

    std::list<Entry> m_entries;
    std::filesystem::path m_folder;
    std::filesystem::path m_record_path;
    std::unique_ptr<Platform::FileLock> mp_lock;
    uint64_t m_total = 0;
};

} // namespace plx::Common
