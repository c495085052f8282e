/*
 * Answers font requests from a table held in memory and mirrored in a file, asking a second
 * locator for the rest. Locate loads the file on its first call, checks a remembered answer
 * against the disk before using it, and enters a new answer, which is written at once or in a
 * batch. Load and Store share one format, a line of escaped, tab-separated fields per entry,
 * oldest first. The private methods take no lock: they rely on Locate holding it, or on the
 * destructor running alone.
 */
#include "FontSupport/CachedFontLocator.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <exception>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "Platform/PrivateFiles.h"

namespace plx::FontSupport {

namespace {

// Load skips lines that start with neither version, so a change of the fields needs a new value
// here.
constexpr std::string_view kVersion = "1";
// The first field of an answer that found nothing: the key and the font places' stamp follow.
constexpr std::string_view kNothingVersion = "n1";

// Bytes outside printable ASCII, and the separators, as %XX: an entry is one line of
// tab-separated fields whatever the names hold.
std::string Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Unsigned, so that UTF-8 bytes compare above 0x7F: é becomes %C3%A9. A '%' becomes %25,
        // which lets Unescape restore the text exactly.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F || c == '%' || c == '|') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", byte);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

// Takes uppercase only, as Escape writes it; -1 marks anything else.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool Unescape(std::string_view text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Two digits must follow: "%41" passes (2 < 3), "%4" fails.
        if (i + 2 >= text.size()) return false;
        const int high = HexDigit(text[i + 1]);
        const int low = HexDigit(text[i + 2]);
        if (high < 0 || low < 0) return false;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // A null byte would cut the path short when it is passed to stat as a C string.
    return out.find('\0') == std::string::npos;
}

template <class T> bool ParseNumber(std::string_view text, T& value) {
    // The whole field must be the number: "12x", an empty field and a value too large for T all
    // fail.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Every field of the request, so that two requests share an entry only when the locator
// would see the same question.
std::string KeyOf(const SystemFontRequest& r) {
    // Escaped before joining, so a '|' within a name cannot shift the fields. Store escapes the
    // key again: the family "A B" is A%20B in the key and A%2520B in the file, and Load undoes one
    // level.
    std::string key = Escape(r.family.ToUtf8()) + "|" + Escape(r.style.ToUtf8()) + "|" +
                      Escape(r.pdf_name.ToUtf8());
    for (const int value : {r.weight, int(r.italic), int(r.fixed_pitch), int(r.serif),
                            int(r.charset), int(r.cjk), int(r.gothic)}) {
        key += "|" + std::to_string(value);
    }
    return key;
}

std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (;;) {
        // Empty fields are kept, so the count is the number of tabs plus one and Load can check it
        // exactly.
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
        if (tab == std::string_view::npos) return fields;
        start = tab + 1;
    }
}

int64_t MTimeNs(const struct stat& info) {
    return int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

// $name when absolute, else $HOME/fallback (when $HOME is absolute), else nothing.
std::filesystem::path UserFolder(const char* name, const char* fallback) {
    std::filesystem::path folder = Platform::AbsolutePathFromEnv(name);
    if (!folder.empty()) return folder;
    folder = Platform::AbsolutePathFromEnv("HOME");
    return folder.empty() ? folder : folder / fallback;
}

void MixIn(uint64_t& hash, const void* data, size_t size) {
    // FNV-1a: the stamp only tells whether anything changed.
    for (size_t i = 0; i < size; ++i) {
        hash ^= static_cast<const unsigned char*>(data)[i];
        hash *= 0x100000001B3u;
    }
}

} // namespace

CachedFontLocator::CachedFontLocator(std::filesystem::path folder, LocatorFactory make_locator,
                                     std::vector<std::filesystem::path> font_places)
    : m_folder(std::move(folder)), m_make_locator(std::move(make_locator)),
      m_font_places(std::move(font_places)) {}

CachedFontLocator::~CachedFontLocator() {
    // Writes what batching held back: of 20 new answers, 16 were written as they came and the last
    // 4 go here.
    if (m_unsaved > 0) Store();
}

bool CachedFontLocator::Locate(const SystemFontRequest& request, SystemFontFile& file) {
    std::lock_guard guard(m_mutex);
    // Without a usable folder the table stays empty, and each request goes to the other locator.
    const bool usable = Load();
    const std::string key = KeyOf(request);
    const auto known = m_entries.find(key);
    if (known != m_entries.end()) {
        if (StillHolds(known->second)) {
            if (!known->second.found) return false;
            file = known->second.file;
            return true;
        }
        // Removed at once, because the new answer may be one that cannot be recorded, and the
        // outdated entry must not stay.
        m_entries.erase(known);
    }
    if (!mp_locator) {
        mp_locator = m_make_locator();
        // Setting fontconfig up may have refreshed its caches: the stamp is taken again.
        m_stamp.reset();
    }
    const bool found = mp_locator->Locate(request, file);
    if (!usable) return found;
    Entry entry;
    if (!found) {
        entry.found = false;
        entry.stamp = FontPlacesStamp();
    } else if (!Describe(file, entry)) {
        // The font is still a valid answer for the caller; it is just not remembered.
        return true;
    }
    entry.order = m_next_order++;
    m_entries[key] = entry;
    StoreNewAnswer();
    return found;
}

void CachedFontLocator::StoreNewAnswer() {
    ++m_unsaved;
    // The first 16 answers are each written at once; after them the 17th to 79th wait, and the
    // 80th writes all 64.
    if (m_stores >= kEagerStores && m_unsaved < kStoreBatch) return;
    Store();
    ++m_stores;
    m_unsaved = 0;
}

std::vector<std::filesystem::path> CachedFontLocator::DefaultFontPlaces() {
    std::vector<std::filesystem::path> places = {"/etc/fonts", "/etc/fonts/conf.d",
                                                 "/usr/share/fonts", "/usr/local/share/fonts",
                                                 "/var/cache/fontconfig"};
    static constexpr struct {
        const char* variable;
        const char* fallback; // under $HOME
        const char* leaf;
    } kUserPlaces[] = {{"XDG_DATA_HOME", ".local/share", "fonts"},
                       {"XDG_CONFIG_HOME", ".config", "fontconfig"},
                       {"XDG_CACHE_HOME", ".cache", "fontconfig"}};
    for (const auto& user : kUserPlaces) {
        // With $XDG_DATA_HOME unset and $HOME at /home/u, the first row gives
        // /home/u/.local/share/fonts.
        const std::filesystem::path folder = UserFolder(user.variable, user.fallback);
        if (!folder.empty()) places.push_back(folder / user.leaf);
    }
    const std::filesystem::path home = Platform::AbsolutePathFromEnv("HOME");
    if (!home.empty()) places.push_back(home / ".fonts");
    return places;
}

uint64_t CachedFontLocator::FontPlacesStamp() {
    if (m_stamp) return *m_stamp;
    uint64_t hash = 0xCBF29CE484222325u;
    for (const std::filesystem::path& place : m_font_places) {
        // The terminating null is mixed in too, marking where the path ends.
        MixIn(hash, place.c_str(), place.native().size() + 1);
        struct stat info = {};
        // A missing place counts as -1, so creating it later changes the stamp. Braced values are
        // evaluated left to right, so stat has filled `info` before st_ino is read.
        const int64_t facts[2] = {::stat(place.c_str(), &info) == 0 ? MTimeNs(info) : -1,
                                  int64_t(info.st_ino)};
        MixIn(hash, facts, sizeof facts);
    }
    m_stamp = hash;
    return hash;
}

bool CachedFontLocator::Load() {
    if (m_loaded) return m_usable;
    // Set before the attempt, so a folder that failed is not tried again on each request.
    m_loaded = true;
    try {
        Platform::EnsurePrivateFolder(m_folder);
    } catch (const std::exception&) {
        // Not the user's own folder, or none can be made: the cache stays unused.
        return false;
    }
    // From here on a missing or overlong file only means an empty table, which the next Store
    // writes out.
    m_usable = true;
    std::string content;
    if (Platform::ReadFileNoFollow(m_folder / kFileName, content) != 0) return true;
    if (content.size() > kMaxFileBytes) return true;
    std::string_view rest = content;
    while (!rest.empty() && m_entries.size() < kMaxEntries) {
        const size_t end = rest.find('\n');
        if (end == std::string_view::npos) break; // a line cut short is no entry
        const std::vector<std::string_view> f = SplitFields(rest.substr(0, end));
        // The fields in `f` point into `content`, so moving `rest` on leaves them valid.
        rest.remove_prefix(end + 1);
        Entry entry;
        // An int because from_chars has no overload for bool; the range is checked below.
        int matched = 0;
        std::string key;
        if (f.size() == 3 && f[0] == kNothingVersion) {
            if (!Unescape(f[1], key) || !ParseNumber(f[2], entry.stamp)) continue;
            entry.found = false;
            // Numbered afresh in line order, which keeps the relative ages that Store wrote.
            entry.order = m_next_order++;
            m_entries[key] = entry;
            continue;
        }
        // The fields are version, key, path, index, family, matched, size and time, in the order
        // Store writes them.
        if (f.size() != 8 || f[0] != kVersion || !Unescape(f[1], key) ||
            !Unescape(f[2], entry.file.path) || !ParseNumber(f[3], entry.file.index) ||
            !Unescape(f[4], entry.file.family) || !ParseNumber(f[5], matched) ||
            !ParseNumber(f[6], entry.size) || !ParseNumber(f[7], entry.mtime_ns)) {
            continue;
        }
        if (entry.file.path.empty() || entry.file.path[0] != '/' || entry.file.index < 0 ||
            (matched != 0 && matched != 1)) {
            continue;
        }
        entry.file.family_matched = matched == 1;
        entry.order = m_next_order++;
        // If a key occurs twice, the later line wins.
        m_entries[key] = entry;
    }
    return true;
}

void CachedFontLocator::Store() {
    // Batching lets the table pass the limit between writes, by up to 64 entries.
    while (m_entries.size() > kMaxEntries) {
        auto oldest =
            std::min_element(m_entries.begin(), m_entries.end(), [](const auto& a, const auto& b) {
                return a.second.order < b.second.order;
            });
        m_entries.erase(oldest);
    }
    std::vector<std::pair<uint64_t, std::string>> lines;
    for (const auto& [key, e] : m_entries) {
        if (!e.found) {
            lines.emplace_back(e.order, std::string(kNothingVersion) + "\t" + Escape(key) + "\t" +
                                            std::to_string(e.stamp) + "\n");
            continue;
        }
        lines.emplace_back(e.order,
                           std::string(kVersion) + "\t" + Escape(key) + "\t" + Escape(e.file.path) +
                               "\t" + std::to_string(e.file.index) + "\t" + Escape(e.file.family) +
                               "\t" + (e.file.family_matched ? "1" : "0") + "\t" +
                               std::to_string(e.size) + "\t" + std::to_string(e.mtime_ns) + "\n");
    }
    // The map runs in key order; sorting by `order` puts the oldest first, as Load expects. Orders
    // are unique, so the text never decides.
    std::sort(lines.begin(), lines.end());
    std::string content;
    for (const auto& line : lines) content += line.second;
    // Written aside and renamed over the file: processes that read meanwhile see the old
    // file or the new one, and the last writer's entries win.
    const std::filesystem::path target = m_folder / kFileName;
    std::filesystem::path aside = target;
    // The process id keeps two processes from writing the same side file, and staying in the same
    // folder keeps the rename within one file system.
    aside += "." + std::to_string(::getpid()) + ".new";
    // On failure the old file stays in place. The entries remain in memory, and a later Store
    // writes the whole table again.
    if (Platform::WriteFileNoFollow(aside, content) != 0 ||
        ::rename(aside.c_str(), target.c_str()) != 0) {
        ::unlink(aside.c_str());
    }
}

bool CachedFontLocator::StillHolds(const Entry& entry) {
    if (!entry.found) return entry.stamp == FontPlacesStamp();
    struct stat info = {};
    // stat follows links, here and in Describe, so a linked font is judged by the file it leads
    // to.
    return ::stat(entry.file.path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           uint64_t(info.st_size) == entry.size && MTimeNs(info) == entry.mtime_ns;
}

bool CachedFontLocator::Describe(const SystemFontFile& file, Entry& entry) {
    struct stat info = {};
    // A relative path would depend on the working directory, which may differ in a later process;
    // Load refuses one as well.
    if (file.path.empty() || file.path[0] != '/' || ::stat(file.path.c_str(), &info) != 0 ||
        !S_ISREG(info.st_mode)) {
        return false;
    }
    // `found` keeps its default of true, which Store uses to choose the line's form.
    entry.file = file;
    entry.size = uint64_t(info.st_size);
    entry.mtime_ns = MTimeNs(info);
    return true;
}

} // namespace plx::FontSupport
