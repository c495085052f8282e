#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "PDF/Font/IntervalTable.h"

namespace plx::PDF::Fnt {

// What one code maps to: a sequence of 32-bit units (one CID, or the UTF-16 units of a
// Unicode string), of which the last is to be increased by `increment` (the code's distance
// from the start of its range; 0 for a single code). The units are borrowed from the table
// that answered and stay valid as long as it does.
struct CMapValue {
    const uint32_t* units = nullptr;
    uint32_t count = 0;
    uint32_t increment = 0;

    // The unit at `i` (< count), with the increment applied to the last one (unsigned
    // 32-bit arithmetic, so the last UTF-16 unit of a Unicode range counts on as a number).
    uint32_t At(uint32_t i) const { return i + 1 == count ? units[i] + increment : units[i]; }
};

// A CMap of the compiled-in tables of the predefined CMaps: the name of its parent (empty
// for none), its writing mode and the words of its table (for CMapTable::FromCompiled),
// borrowed from the tables.
struct CompiledCMap {
    std::string parent;
    bool vertical = false;
    std::span<const uint8_t> table;
};

// The mappings of one CMap program: for each code length (1 to 4 bytes), single codes and
// code ranges, each to a sequence of units. A code length's single codes are searched before
// its ranges.
//
// The table is filled once (Add*, then Finish) and is read-only afterwards, so that one
// table can serve every thread and every font that uses the same built-in CMap. It is
// stored as sorted flat arrays: a lookup is two binary searches, a range costs one entry
// however many codes it spans, and nothing is allocated per lookup.
//
// Where mappings collide, the first one entered wins: a later single code of the same value
// is ignored, and a later range keeps only the codes no earlier range of its length covers.
class CMapTable {
public:
    // `length` is the code's byte count (1 to 4); `units` the value (none for a code that
    // maps to no text). Raises "Invalid CMap: more mappings than are kept" for units that
    // would pass kMaxUnits.
    void AddSingle(int length, uint32_t code, const uint32_t* units, uint32_t count);
    // A range whose low code is above its high code maps nothing and is dropped; a range of
    // one code is a single code.
    void AddRange(int length, uint32_t low, uint32_t high, const uint32_t* units, uint32_t count);
    // Sorts the entries and settles collisions; called once after the last Add.
    void Finish();

    // The most mappings, and units of their values, that a table read from a program takes:
    // four times the 65,536 codes of two bytes, eight units a mapping. A program inflates
    // to up to the limit of decoded bytes, and its table, some fifty bytes a mapping while
    // it is read, would otherwise hold all of them.
    static constexpr size_t kMaxEntries = size_t(1) << 18;
    static constexpr size_t kMaxUnits = size_t(1) << 21;
    // True when the table holds kMaxEntries mappings or kMaxUnits units: the reader of a
    // program stops adding.
    bool IsFull() const;

    // Finds the CMap `name` in `tables`, the predefined CMaps that the build read into
    // tables (the layout is described in tools/gen_resource_doc.py); false when they hold
    // none of that name. Raises "Bad built-in CMap table" when the tables are cut short.
    static bool FindCompiled(std::span<const uint8_t> tables, std::string_view name,
                             CompiledCMap& found);
    // The finished table of a CMap that FindCompiled found. Raises "Bad built-in CMap
    // table" when its words are cut short or a value lies outside its units.
    static CMapTable FromCompiled(std::span<const uint8_t> words);

    // True when no code is mapped.
    bool IsEmpty() const;
    // The memory its entries and units take.
    size_t GetHeldBytes() const;

    // The value of `code` among the codes of `length` bytes; false when none maps it.
    bool Find(int length, uint32_t code, CMapValue& value) const;

    // Same entries, in the same order, with the same units.
    bool operator==(const CMapTable&) const = default;

private:
    // Where a code's value sits in m_units; `start` is the code whose value is the stored
    // one (the low end of the range as read).
    struct Slot {
        uint32_t start;
        uint32_t offset;
        uint32_t count;

        bool operator==(const Slot&) const = default;
    };

    uint32_t StoreUnits(const uint32_t* units, uint32_t count);

    std::array<IntervalTable<Slot>, 4> m_singles;
    std::array<IntervalTable<Slot>, 4> m_ranges;
    std::vector<uint32_t> m_units;
};

} // namespace plx::PDF::Fnt
