/*
 * Finds a font file by name in a process-wide map from family to style to file, guarded by one
 * mutex. The lookup goes from the exact name to looser matches and copies its result out before
 * the lock is released.
 */
#include "PDF/Font/FontFileRegistry.h"

#include <map>
#include <mutex>

#include "PDF/Font/FontNames.h"

namespace plx::PDF::Fnt {

namespace {

struct FontFile {
    std::string path;
    uint32_t face_index = 0;
};

using StyleMap = std::map<std::string, FontFile>;

struct Registry {
    std::mutex mutex;
    std::map<std::string, StyleMap> families;
};

Registry& GetRegistry() {
    // Built on first use; the language makes that initialization thread-safe.
    static Registry registry;
    return registry;
}

const FontFile* FindStyle(const StyleMap& styles, const char* style) {
    auto it = styles.find(style);
    return it == styles.end() ? nullptr : &it->second;
}

} // namespace

bool FindRegisteredFontFile(const char* font_name, std::string& path, uint32_t& face_index) {
    face_index = 0;
    // On a false return `path` keeps the caller's text.
    if (!font_name) return false;
    std::string family(font_name);
    std::string style;
    bool bold = false;
    bool italic = false;
    ParseFontName(family, style, bold, italic);
    if (style.empty()) style = "Regular";

    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    const FontFile* found = nullptr;
    auto whole = registry.families.find(font_name);
    if (whole != registry.families.end() && !whole->second.empty()) {
        found = FindStyle(whole->second, style.c_str());
        // The name's bold and italic flags play no part here. The first style is the first in
        // string order, so "Bold" comes before "Regular".
        if (!found) found = &whole->second.begin()->second;
    } else {
        auto it = registry.families.find(family);
        if (it == registry.families.end() || it->second.empty()) return false;
        const StyleMap& styles = it->second;
        found = FindStyle(styles, style.c_str());
        // A bold italic name goes on to "Italic" and then "Bold" when "BoldItalic" is absent.
        if (!found && bold && italic) found = FindStyle(styles, "BoldItalic");
        if (!found && italic) found = FindStyle(styles, "Italic");
        if (!found && bold) found = FindStyle(styles, "Bold");
        if (!found) found = &styles.begin()->second;
    }
    // Copied under the lock, since `found` points into a map that ClearFontFileRegistry may empty.
    path = found->path;
    face_index = found->face_index;
    return true;
}

void ClearFontFileRegistry() {
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.families.clear();
}

} // namespace plx::PDF::Fnt
