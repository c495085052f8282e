/*
 * Finds a glyph by name with a binary search, which needs the list sorted in strcmp order.
 */
#include "PDF/Font/StandardGlyphs.h"

#include <algorithm>
#include <cstring>

namespace plx::PDF::Fnt {

const StandardGlyph& FindStandardGlyph(size_t code, const char* name, bool& named) {
    const StandardGlyphList& list = kStandardGlyphs[code];
    const StandardGlyph* end = list.glyphs + list.count;
    const StandardGlyph* it =
        std::lower_bound(list.glyphs, end, name, [](const StandardGlyph& glyph, const char* key) {
            return std::strcmp(glyph.name, key) < 0;
        });
    const StandardGlyph* first = list.glyphs + list.first;
    // A match on glyph 0 itself counts as not named; its record is returned either way.
    named = it != end && std::strcmp(it->name, name) == 0 && it != first;
    return named ? *it : *first;
}

} // namespace plx::PDF::Fnt
