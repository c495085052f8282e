#pragma once

#include <cstdint>
#include <memory>

namespace plx::PDF::Fnt {

// One (glyph name, advance width) pair of a constant width list.
struct GlyphWidth {
    const char* name;
    uint16_t width;
};

// A constant width list: its entries and their count.
struct GlyphWidthList {
    const GlyphWidth* entries;
    uint32_t count;
};

// A hash table over a constant width list (which must outlive the table), with as many
// buckets as entries so that chains stay short. Read-only once built, so lookups from any
// thread need no lock.
class GlyphWidthTable {
public:
    explicit GlyphWidthTable(const GlyphWidthList& list);

    // True with the width of `name`; false, leaving `width` untouched, when the name is not
    // in the table or is null.
    bool GetWidth(const char* name, uint16_t& width) const;

    uint32_t GetBucketCount() const { return m_count; }

private:
    static uint32_t Hash(const char* name);

    const GlyphWidth* mp_entries;
    uint32_t m_count;
    // First entry of each bucket and the next entry of each entry's chain; -1 ends a chain.
    std::unique_ptr<int32_t[]> mp_buckets;
    std::unique_ptr<int32_t[]> mp_next;
};

} // namespace plx::PDF::Fnt
