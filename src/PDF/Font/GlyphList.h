#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace plx::PDF::Fnt {

// One glyph-list entry: a glyph name and its Unicode value as up to four UTF-16 units,
// zero-padded. Most names stand for one unit; a few Hebrew and Arabic names stand for a
// letter with marks or a letter sequence.
struct GlyphListEntry {
    const char* name;
    uint16_t units[4];
};

// The Adobe Glyph List (its corporate-use names included), sorted by byte-wise name order.
constexpr size_t kGlyphListSize = 4281;
extern const GlyphListEntry kGlyphList[];

// The names "a1" to "a206" of the ZapfDingbats font (no "space"), sorted the same way.
constexpr size_t kZapfDingbatsGlyphListSize = 201;
extern const GlyphListEntry kZapfDingbatsGlyphList[];

// The entry of `name` in a sorted list (binary search, byte-wise comparison), or null. A
// null name finds nothing.
const GlyphListEntry* FindGlyphListEntry(const GlyphListEntry* list, size_t count,
                                         const char* name);

// The first UTF-16 unit of a glyph name through the glyph lists: for the ZapfDingbats font
// its own list is searched first. False (and `unit` untouched) when no list has the name.
// Names made of "uni" or "u" and hexadecimal digits are not in the lists; callers decode
// those themselves.
bool GlyphNameToCodeUnit(const char* name, bool zapf_dingbats, uint16_t& unit);

// The code points of a name of the glyph list (the entry's units up to the first zero,
// converted from UTF-16); empty when the name is not in the list.
std::u32string GlyphNameToUnicode(const char* name);

} // namespace plx::PDF::Fnt
