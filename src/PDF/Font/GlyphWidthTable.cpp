/*
 * Finds advance widths by glyph name in a chained hash table. The chains are index arrays beside
 * the caller's list, so entries are not copied.
 */
#include "PDF/Font/GlyphWidthTable.h"

#include <cstring>

namespace plx::PDF::Fnt {

GlyphWidthTable::GlyphWidthTable(const GlyphWidthList& list)
    : mp_entries(list.entries), m_count(list.count),
      mp_buckets(std::make_unique<int32_t[]>(list.count)),
      mp_next(std::make_unique<int32_t[]>(list.count)) {
    for (uint32_t i = 0; i < m_count; ++i) {
        mp_buckets[i] = -1;
    }
    // Each entry goes to the head of its bucket, so a name listed twice finds the later one.
    for (uint32_t i = 0; i < m_count; ++i) {
        const uint32_t bucket = Hash(mp_entries[i].name) % m_count;
        // If entries 0 and 3 share a bucket, the bucket holds 3, mp_next[3] is 0 and mp_next[0] is
        // -1.
        mp_next[i] = mp_buckets[bucket];
        mp_buckets[bucket] = static_cast<int32_t>(i);
    }
}

uint32_t GlyphWidthTable::Hash(const char* name) {
    uint32_t h = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
        // Unsigned overflow wraps, so long names are fine; "AB" gives 65 * 17 + 66 = 1171.
        h = h * 17 + *p;
    }
    return h;
}

bool GlyphWidthTable::GetWidth(const char* name, uint16_t& width) const {
    // An empty table has no buckets, and the modulo below would divide by zero.
    if (!name || m_count == 0) {
        return false;
    }
    for (int32_t i = mp_buckets[Hash(name) % m_count]; i >= 0; i = mp_next[i]) {
        if (std::strcmp(mp_entries[i].name, name) == 0) {
            width = mp_entries[i].width;
            return true;
        }
    }
    return false;
}

} // namespace plx::PDF::Fnt
