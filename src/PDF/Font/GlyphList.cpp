/*
 * Finds glyph names in the sorted lists and converts the entry found to a single UTF-16 unit or to
 * code points. Both conversions rely on FindGlyphListEntry, whose halving search needs the list in
 * strcmp order.
 */
#include "PDF/Font/GlyphList.h"

#include <cstring>

#include "Common/Exception.h"
#include "Common/Uni.h"

namespace plx::PDF::Fnt {

const GlyphListEntry* FindGlyphListEntry(const GlyphListEntry* list, size_t count,
                                         const char* name) {
    if (!name) {
        return nullptr;
    }
    size_t lo = 0;
    size_t hi = count;
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        const int c = std::strcmp(list[mid].name, name);
        if (c == 0) {
            return &list[mid];
        }
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return nullptr;
}

bool GlyphNameToCodeUnit(const char* name, bool zapf_dingbats, uint16_t& unit) {
    const GlyphListEntry* entry = nullptr;
    if (zapf_dingbats) {
        entry = FindGlyphListEntry(kZapfDingbatsGlyphList, kZapfDingbatsGlyphListSize, name);
    }
    // Reached for other fonts, and for a ZapfDingbats name its own list lacks, such as "space".
    if (!entry) {
        entry = FindGlyphListEntry(kGlyphList, kGlyphListSize, name);
    }
    if (!entry) {
        return false;
    }
    unit = entry->units[0];
    return true;
}

std::u32string GlyphNameToUnicode(const char* name) {
    std::u32string out;
    const GlyphListEntry* entry = FindGlyphListEntry(kGlyphList, kGlyphListSize, name);
    if (!entry) {
        return out;
    }
    size_t len = 0;
    // An entry that uses all four units has no closing zero, so the bound ends the scan.
    while (len < 4 && entry->units[len] != 0) {
        ++len;
    }
    char16_t units[4];
    for (size_t i = 0; i < len; ++i) {
        units[i] = static_cast<char16_t>(entry->units[i]);
    }
    size_t pos = 0;
    while (pos < len) {
        char32_t cp = 0;
        // A surrogate pair uses two units for one code point, so the position moves by what was
        // consumed; a step of zero would never end the loop.
        const size_t used = Uni::CodePoint_from_UTF16Nat(units + pos, len - pos, &cp);
        PLX_VERIFY(used != 0, "Incomplete Unicode at end of string");
        out.push_back(cp);
        pos += used;
    }
    return out;
}

} // namespace plx::PDF::Fnt
