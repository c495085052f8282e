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
#include <vector>

#include "Platform/PrivateFiles.h"

namespace plx::FontSupport {

namespace {

constexpr std::string_view kVersion = "1";

// Bytes outside printable ASCII, and the separators, as %XX: an entry is one line of
// tab-separated fields whatever the names hold.
std::string Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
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
        if (i + 2 >= text.size()) return false;
        const int high = HexDigit(text[i + 1]);
        const int low = HexDigit(text[i + 2]);
        if (high < 0 || low < 0) return false;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out.find('\0') == std::string::npos;
}

template <class T> bool ParseNumber(std::string_view text, T& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Every field of the request, so that two requests share an entry only when the locator
// would see the same question.
std::string KeyOf(const SystemFontRequest& r) {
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
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
        if (tab == std::string_view::npos) return fields;
        start = tab + 1;
    }
}

int64_t MTimeNs(const struct stat& info) {
    return int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

} // namespace

CachedFontLocator::CachedFontLocator(std::filesystem::path folder, LocatorFactory make_locator)
    : m_folder(std::move(folder)), m_make_locator(std::move(make_locator)) {}

CachedFontLocator::~CachedFontLocator() = default;

bool CachedFontLocator::Locate(const SystemFontRequest& request, SystemFontFile& file) {
    std::lock_guard guard(m_mutex);
    const bool usable = Load();
    const std::string key = KeyOf(request);
    const auto known = m_entries.find(key);
    if (known != m_entries.end()) {
        if (StillThere(known->second)) {
            file = known->second.file;
            return true;
        }
        m_entries.erase(known);
    }
    if (!mp_locator) mp_locator = m_make_locator();
    if (!mp_locator->Locate(request, file)) return false;
    Entry entry;
    if (usable && Describe(file, entry)) {
        entry.order = m_next_order++;
        m_entries[key] = entry;
        Store();
    }
    return true;
}

bool CachedFontLocator::Load() {
    if (m_loaded) return m_usable;
    m_loaded = true;
    try {
        Platform::EnsurePrivateFolder(m_folder);
    } catch (const std::exception&) {
        // Not the user's own folder, or none can be made: the cache stays unused.
        return false;
    }
    m_usable = true;
    std::string content;
    if (Platform::ReadFileNoFollow(m_folder / kFileName, content) != 0) return true;
    if (content.size() > kMaxFileBytes) return true;
    std::string_view rest = content;
    while (!rest.empty() && m_entries.size() < kMaxEntries) {
        const size_t end = rest.find('\n');
        if (end == std::string_view::npos) break; // a line cut short is no entry
        const std::vector<std::string_view> f = SplitFields(rest.substr(0, end));
        rest.remove_prefix(end + 1);
        Entry entry;
        int matched = 0;
        std::string key;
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
        m_entries[key] = entry;
    }
    return true;
}

void CachedFontLocator::Store() {
    while (m_entries.size() > kMaxEntries) {
        auto oldest =
            std::min_element(m_entries.begin(), m_entries.end(), [](const auto& a, const auto& b) {
                return a.second.order < b.second.order;
            });
        m_entries.erase(oldest);
    }
    std::vector<std::pair<uint64_t, std::string>> lines;
    for (const auto& [key, e] : m_entries) {
        lines.emplace_back(e.order,
                           std::string(kVersion) + "\t" + Escape(key) + "\t" + Escape(e.file.path) +
                               "\t" + std::to_string(e.file.index) + "\t" + Escape(e.file.family) +
                               "\t" + (e.file.family_matched ? "1" : "0") + "\t" +
                               std::to_string(e.size) + "\t" + std::to_string(e.mtime_ns) + "\n");
    }
    std::sort(lines.begin(), lines.end());
    std::string content;
    for (const auto& line : lines) content += line.second;
    // Written aside and renamed over the file: processes that read meanwhile see the old
    // file or the new one, and the last writer's entries win.
    const std::filesystem::path target = m_folder / kFileName;
    std::filesystem::path aside = target;
    aside += "." + std::to_string(::getpid()) + ".new";
    if (Platform::WriteFileNoFollow(aside, content) != 0 ||
        ::rename(aside.c_str(), target.c_str()) != 0) {
        ::unlink(aside.c_str());
    }
}

bool CachedFontLocator::StillThere(const Entry& entry) {
    struct stat info = {};
    return ::stat(entry.file.path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           uint64_t(info.st_size) == entry.size && MTimeNs(info) == entry.mtime_ns;
}

bool CachedFontLocator::Describe(const SystemFontFile& file, Entry& entry) {
    struct stat info = {};
    if (file.path.empty() || file.path[0] != '/' || ::stat(file.path.c_str(), &info) != 0 ||
        !S_ISREG(info.st_mode)) {
        return false;
    }
    entry.file = file;
    entry.size = uint64_t(info.st_size);
    entry.mtime_ns = MTimeNs(info);
    return true;
}

} // namespace plx::FontSupport
