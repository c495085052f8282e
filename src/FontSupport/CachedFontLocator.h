#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "FontSupport/SystemFontLocator.h"

namespace plx::FontSupport {

// A system-font locator that remembers, in a file of the user's private cache folder, the
// answers another locator (the system's fontconfig one) gave, so that a later process gets
// the same font file without setting that locator up: starting fontconfig costs more than
// converting a small document.
//
// The file is outside input. An entry is used only when it reads back whole and the font
// file it names is still a regular file of the size and modification time recorded with
// it; anything else asks the other locator, whose answer replaces the entry. An answer
// that found no font is remembered with a stamp of the places where fonts are installed
// and where fontconfig keeps its configuration and caches (their modification times), and
// is used only while the stamp is the same: a font installed since may answer it. The
// folder must be the user's own (Platform::EnsurePrivateFolder); when it cannot be,
// nothing is read or written. The file is replaced whole through a rename, so a reader
// never sees half of it: at once for the first kEagerStores new answers of a process,
// which is all a usual run asks, then once kStoreBatch answers are new, and when the
// locator goes. (A document of thousands of fonts of their own names, subset tags that
// differ on each page, would otherwise rewrite the file for each.)
//
// Shared by every thread: Locate may be called concurrently. The other locator is made
// on the first request the file cannot answer, by `make_locator`, and kept.
class CachedFontLocator : public SystemFontLocator {
public:
    using LocatorFactory = std::function<std::shared_ptr<SystemFontLocator>()>;

    // `folder`: the private folder of the file (made when missing); `make_locator`: the
    // locator that answers what the file cannot; `font_places`: the folders and files
    // whose modification times stamp an answer that found nothing (DefaultFontPlaces).
    CachedFontLocator(std::filesystem::path folder, LocatorFactory make_locator,
                      std::vector<std::filesystem::path> font_places = DefaultFontPlaces());
    ~CachedFontLocator() override;

    bool Locate(const SystemFontRequest& request, SystemFontFile& file) override;

    // The file's name in its folder.
    static constexpr const char* kFileName = "system-font-matches";
    // At most this many entries are kept (the oldest go first), and a longer file is not read.
    static constexpr size_t kMaxEntries = 512;
    static constexpr size_t kMaxFileBytes = size_t(1) << 20;
    static constexpr size_t kEagerStores = 16;
    static constexpr size_t kStoreBatch = 64;

    // Where fonts come and go: fontconfig's configuration, the system's and the user's font
    // folders, and fontconfig's caches, which fc-cache rewrites when a font package is
    // installed or removed. User folders come from $XDG_DATA_HOME, $XDG_CONFIG_HOME,
    // $XDG_CACHE_HOME and $HOME, each only when absolute.
    static std::vector<std::filesystem::path> DefaultFontPlaces();

private:
    // A font found (`found`, with the file's size and time when it was found) or none
    // (with the font places' stamp when that was the answer).
    struct Entry {
        bool found = true;
        SystemFontFile file;
        uint64_t size = 0;
        int64_t mtime_ns = 0;
        uint64_t stamp = 0;
        uint64_t order = 0; // when it was added; the smallest goes first
    };

    // Reads the file once; false when the folder cannot be used.
    bool Load();
    // Writes the file when the answers not yet written call for it (see above).
    void StoreNewAnswer();
    void Store();
    // Whether the entry still holds: its font file is what it recorded, or for an answer
    // that found nothing, the font places' stamp is the same.
    bool StillHolds(const Entry& entry);
    // The font places' stamp, worked out once per locator.
    uint64_t FontPlacesStamp();
    // The entry for a file just located, with its size and time; false when it cannot be
    // read.
    static bool Describe(const SystemFontFile& file, Entry& entry);

    std::filesystem::path m_folder;
    LocatorFactory m_make_locator;
    std::vector<std::filesystem::path> m_font_places;
    std::optional<uint64_t> m_stamp;
    std::shared_ptr<SystemFontLocator> mp_locator;
    std::mutex m_mutex;
    bool m_loaded = false;
    bool m_usable = false;
    uint64_t m_next_order = 0;
    size_t m_stores = 0;
    size_t m_unsaved = 0;
    std::map<std::string, Entry> m_entries; // by the request's key
};

} // namespace plx::FontSupport
