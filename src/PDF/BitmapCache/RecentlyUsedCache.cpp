/*
 * Keeps a list of recently used files, newest first, in a record file beside their cached images,
 * and holds both within limits of size and number. One instance serves the process and keeps a
 * lock file for as long as it lives. Construction takes the lock, reads the record and brings list
 * and folder into agreement; after that Touch moves a file to the front, trims from the back and
 * rewrites the record. Files are known only by the key that GetCacheKey derives from their path,
 * which names the image and heads the record line.
 */
#include "PDF/BitmapCache/RecentlyUsedCache.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <system_error>

#include "Common/Exception.h"
#include "Platform/FileLock.h"
#include "Platform/PrivateFiles.h"

namespace plx::Common {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolderName = "recently_used_cache";
constexpr const char* kRecordName = "record.plx";
constexpr const char* kLockName = "lock.plx";
constexpr const char* kImageExtension = ".png";
constexpr const char* kFormatLine = "DT_50";
constexpr const char* kVersionLine = "0.2";
constexpr size_t kMaxKeyUnits = 100;
constexpr const char* kUserCacheName = "quillo";

// State shared by the whole process. The mutex is recursive because locked methods call one
// another: GetInstance runs the constructor, and RenameFile calls Touch, which calls
// WriteListToDisk, each locking again.
struct ProcessState {
    std::recursive_mutex lock;
    std::unique_ptr<RecentlyUsedCacheImpl> instance;
    fs::path root;
};

ProcessState& State() {
    static ProcessState state;
    return state;
}

// Characters that must not get into a key. The key becomes a file name, so path separators have to
// go, and a space would split it in two when the record line is read back.
bool IsKeySeparator(char c) {
    switch (c) {
    case '?':
    case '%':
    case '*':
    case ':':
    case '|':
    case '"':
    case '<':
    case '>':
    case '.':
    case ' ':
    case '\\':
    case '/':
        return true;
    default:
        return false;
    }
}

// An existing file gets its canonical path, so links and ".." lead to the same key. Another path
// is only made absolute, and if that fails too it is used as given.
fs::path AbsolutePath(const fs::path& path) {
    std::error_code error;
    if (fs::exists(path, error)) {
        fs::path canonical = fs::canonical(path, error);
        if (!error) return canonical;
    }
    fs::path absolute = fs::absolute(path, error);
    return error ? path : absolute;
}

} // namespace

// Each run of separators becomes one underscore: "/data/My  file.pdf" gives "_data_My_file_pdf",
// the two spaces counting as one run.
UString GetCacheKey(const UString& file_name) {
    const std::string path = AbsolutePath(fs::path(file_name.ToUtf8())).string();
    std::string sanitised;
    sanitised.reserve(path.size());
    for (size_t i = 0; i < path.size();) {
        if (IsKeySeparator(path[i])) {
            sanitised += '_';
            while (i < path.size() && IsKeySeparator(path[i])) ++i;
        } else {
            sanitised += path[i++];
        }
    }
    UString key(sanitised);
    if (key.GetLength() <= kMaxKeyUnits) return key;

    // A long key is replaced by 16 hexadecimal digits, which keeps the file name short. The
    // multiplication wraps around, as unsigned arithmetic may. Another start value or factor would
    // give long paths new keys, and they would no longer find their entries.
    uint64_t hash = 0x3FFFFFFFFFFE5ull;
    for (size_t i = 0; i < key.GetLength(); ++i) hash = hash * 31 + key.CStr()[i];
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIX64, hash);
    return UString(std::string(text));
}

fs::path GetCacheImagePath(const UString& key, const fs::path& folder) {
    return folder / (key.ToUtf8() + kImageExtension);
}

// The order of the steps matters: the lock file lies in the folder, and the record may only be
// read and changed under the lock. In the class, m_folder must be declared before m_record_path,
// which is built from it.
RecentlyUsedCacheImpl::RecentlyUsedCacheImpl(const fs::path& root,
                                             std::chrono::milliseconds lock_wait)
    : m_folder(root / kFolderName), m_record_path(m_folder / kRecordName) {
    std::lock_guard guard(State().lock);
    Platform::EnsurePrivateFolder(m_folder);
    mp_lock = std::make_unique<Platform::FileLock>(m_folder / kLockName, lock_wait);
    ReadListFromDisk();
    std::error_code error;
    // Without a record the list is empty, and reconciling would delete every image in the folder.
    // The status is taken without following a link.
    if (fs::exists(fs::symlink_status(m_record_path, error))) Reconcile();
}

RecentlyUsedCacheImpl::~RecentlyUsedCacheImpl() = default;

RecentlyUsedCacheImpl& RecentlyUsedCacheImpl::GetInstance() {
    ProcessState& state = State();
    std::lock_guard guard(state.lock);
    if (!state.instance) {
        // A failed construction leaves the instance null, so the next call tries again.
        try {
            const fs::path root =
                state.root.empty() ? Platform::MakeUserCacheFolder(kUserCacheName) : state.root;
            state.instance = std::make_unique<RecentlyUsedCacheImpl>(root);
        } catch (const std::exception& e) {
            PLX_RAISE("Unable to create RecentlyUsedCache Singleton: \n%s", e.what());
        }
    }
    return *state.instance;
}

bool RecentlyUsedCacheImpl::HasInstance() {
    std::lock_guard guard(State().lock);
    return State().instance != nullptr;
}

// Takes effect only for an instance made later; one that exists keeps its folder.
void RecentlyUsedCacheImpl::SetCacheRoot(const fs::path& root) {
    std::lock_guard guard(State().lock);
    State().root = root;
}

void RecentlyUsedCacheImpl::OnFileNameChanged(const UString& old_name, const UString& new_name) {
    ProcessState& state = State();
    std::lock_guard guard(state.lock);
    // A rename does not create the cache just to record the new name.
    if (!state.instance) return;
    try {
        state.instance->RenameFile(old_name, new_name);
    } catch (const std::exception&) {
        // The cache only saves work later; a document's renaming never fails on its account.
    }
}

// Expects the layout of WriteListToDisk: format line, version line, total, then one line per entry
// with the key and four numbers. A missing record means an empty cache, while another read error
// raises.
void RecentlyUsedCacheImpl::ReadListFromDisk() {
    std::string content;
    const int error = Platform::ReadFileNoFollow(m_record_path, content);
    if (error == ENOENT) return;
    PLX_VERIFY(error == 0, "Unable to read the record file %s: %s", m_record_path.string().c_str(),
               std::strerror(error));
    std::istringstream in(content);
    std::string line;
    if (!std::getline(in, line) || line != kFormatLine) return;
    if (!std::getline(in, line) || line != kVersionLine) {
        // The images of another version go together with its record, and the list stays empty.
        ClearFolder();
        return;
    }
    if (!std::getline(in, line)) return;
    std::istringstream total(line);
    if (!(total >> m_total)) {
        // A failed extraction can leave the largest value behind when the number is out of range,
        // so the total is reset.
        m_total = 0;
        return;
    }
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string key;
        Entry entry;
        // Reading ends at the first malformed line; the entries before it are kept.
        if (!(fields >> key >> entry.m_a >> entry.m_b >> entry.m_c >> entry.m_d)) break;
        entry.m_key = UString(key);
        m_entries.push_back(std::move(entry));
    }
}

void RecentlyUsedCacheImpl::ClearFolder() {
    // The lock file stays: removing it would let another process lock a new one and use
    // the folder at the same time as this instance.
    std::error_code error;
    for (fs::directory_iterator it(m_folder, error), end; !error && it != end;
         it.increment(error)) {
        if (it->path().filename() == kLockName) continue;
        std::error_code ignored;
        fs::remove_all(it->path(), ignored);
    }
}

// Makes list and folder agree in both directions. With entries A and B and the files B.png and
// C.png, C.png is deleted and A leaves the list.
void RecentlyUsedCacheImpl::Reconcile() {
    std::set<std::string> keys;
    for (const Entry& entry : m_entries) keys.insert(entry.m_key.ToUtf8());
    // Starts with all the keys; each file found strikes out its own, and what remains has no
    // image.
    std::set<std::string> without_file = keys;

    std::error_code error;
    for (fs::directory_iterator it(m_folder, error), end; !error && it != end;
         it.increment(error)) {
        const fs::path name = it->path().filename();
        if (name == kRecordName || name == kLockName) continue;
        const std::string stem = name.stem().string();
        if (keys.count(stem)) {
            without_file.erase(stem);
        } else {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }

    const size_t before = m_entries.size();
    m_entries.remove_if([&](const Entry& e) { return without_file.count(e.m_key.ToUtf8()); });
    // If no entry was dropped, the total and the record on disk stay as they were read.
    if (m_entries.size() == before) return;
    m_total = 0;
    for (const Entry& entry : m_entries) m_total += static_cast<uint64_t>(entry.m_d);
    WriteListToDisk();
}

void RecentlyUsedCacheImpl::Touch(const UString& file_name) {
    std::lock_guard guard(State().lock);
    const UString key = GetCacheKey(file_name);
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->m_key == key) {
            // Removed before the new entry goes to the front, so that a key occurs only once in
            // the list.
            m_entries.erase(it);
            break;
        }
    }
    m_entries.push_front(Entry{key});
    Trim();
    WriteListToDisk();
}

void RecentlyUsedCacheImpl::RenameFile(const UString& old_name, const UString& new_name) {
    std::lock_guard guard(State().lock);
    const UString old_key = GetCacheKey(old_name);
    const UString new_key = GetCacheKey(new_name);
    // Only the most recently used file is carried over; a rename of another file changes nothing.
    if (m_entries.empty() || m_entries.front().m_key != old_key) return;
    const fs::path old_image = GetCacheImagePath(old_key, m_folder);
    std::error_code error;
    if (fs::exists(old_image, error)) {
        // A copy, not a move, since the old entry stays in the list with its image. An image
        // already stored under the new key is kept, because copy_file does not overwrite by
        // default and its error is ignored.
        fs::copy_file(old_image, GetCacheImagePath(new_key, m_folder), error);
    }
    Touch(new_name);
}

void RecentlyUsedCacheImpl::Trim() {
    while (!m_entries.empty() && IsOverLimit()) {
        const fs::path image = GetCacheImagePath(m_entries.back().m_key, m_folder);
        // An entry may have no image (nothing in this program writes one): it frees nothing
        // but still goes, or the cache could never get back under its limits.
        std::error_code error;
        const uintmax_t size = fs::file_size(image, error);
        // Stops at 0 instead of wrapping: a total of 100 less an image of 150 gives 0, not a huge
        // number that would empty the whole list.
        if (!error) m_total = size < m_total ? m_total - size : 0;
        fs::remove(image, error);
        m_entries.pop_back();
    }
}

bool RecentlyUsedCacheImpl::IsOverLimit() const {
    std::error_code error;
    uintmax_t record_size = fs::file_size(m_record_path, error);
    if (error) record_size = 0;
    // The record counts towards the limit as well. Its size is tested first, so the subtraction
    // cannot go below zero.
    if (record_size > kMaxBytes || m_total > kMaxBytes - record_size) return true;
    if (m_entries.size() > kMaxEntries) return true;
    const fs::space_info space = fs::space(m_folder);
    // In floating point a full disk needs no special case: a total above 0 divided by 0 is
    // infinite and over the limit, while 0 / 0 compares false.
    return static_cast<double>(m_total) / static_cast<double>(space.available) > kMaxSpaceShare;
}

void RecentlyUsedCacheImpl::WriteListToDisk() {
    std::lock_guard guard(State().lock);
    std::string content =
        std::string(kFormatLine) + "\n" + kVersionLine + "\n" + std::to_string(m_total) + "\n";
    // Written from front to back, so reading with push_back restores the order of use.
    for (const Entry& entry : m_entries) {
        content += entry.m_key.ToUtf8();
        for (const int64_t value : {entry.m_a, entry.m_b, entry.m_c, entry.m_d}) {
            content += ' ';
            content += std::to_string(value);
        }
        content += '\n';
    }

    // Never through a symbolic link, and a short write is a failure too: a cut record would
    // lose the entries past the cut without a word.
    PLX_VERIFY_AS(Platform::WriteFileNoFollow(m_record_path, content) == 0, "ofs.is_open()",
                  "Unable to write the record file to disk.");
}

} // namespace plx::Common
