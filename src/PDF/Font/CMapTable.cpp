/*
 * Maps character codes to sequences of 32-bit units, keeping single codes and ranges apart for
 * each code length while all values share one unit array. Entries refer to that array by offset
 * and count, so units are stored before the entry that names them. A table is filled either by Add
 * calls closed by Finish, or by FromCompiled from the words that FindCompiled located, which needs
 * no Finish. Find then serves both kinds alike.
 */
#include "PDF/Font/CMapTable.h"

#include <cstring>

#include "Common/Exception.h"

namespace plx::PDF::Fnt {

namespace {

// Reads the little-endian words of a compiled table in turn.
class WordReader {
public:
    explicit WordReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

    uint32_t Next() {
        // Each advance is checked before it is made, so m_pos never passes the end; the unsigned
        // subtraction in Has depends on that.
        PLX_VERIFY(m_pos + 4 <= m_bytes.size(), "Bad built-in CMap table");
        const uint8_t* p = m_bytes.data() + m_pos;
        m_pos += 4;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    // Whether `count` more words are there.
    bool Has(uint64_t count) const { return count <= (m_bytes.size() - m_pos) / 4; }
    // A byte count, then the bytes padded to a word.
    std::string_view Text() {
        const uint32_t size = Next();
        // Widened before rounding up, so a size near the 32-bit limit cannot wrap to a small word
        // count. A text of 5 bytes takes 2 words and moves the position by 8.
        PLX_VERIFY(Has((uint64_t(size) + 3) / 4), "Bad built-in CMap table");
        const std::string_view text(reinterpret_cast<const char*>(m_bytes.data() + m_pos), size);
        m_pos += (size_t(size) + 3) / 4 * 4;
        return text;
    }
    void Skip(uint64_t words) {
        PLX_VERIFY(Has(words), "Bad built-in CMap table");
        m_pos += words * 4;
    }
    size_t Position() const { return m_pos; }

private:
    std::span<const uint8_t> m_bytes;
    size_t m_pos = 0;
};

} // namespace

uint32_t CMapTable::StoreUnits(const uint32_t* units, uint32_t count) {
    // Checked before the insertion, and before the caller adds its entry, so a raise leaves the
    // table as it was.
    PLX_VERIFY(m_units.size() + count <= kMaxUnits, "Invalid CMap: more mappings than are kept");
    const auto offset = static_cast<uint32_t>(m_units.size());
    m_units.insert(m_units.end(), units, units + count);
    return offset;
}

void CMapTable::AddSingle(int length, uint32_t code, const uint32_t* units, uint32_t count) {
    PLX_VERIFY(length >= 1 && length <= 4, "Invalid CMap: invalid code size");
    m_singles[length - 1].Add(code, code, {code, StoreUnits(units, count), count});
}

void CMapTable::AddRange(int length, uint32_t low, uint32_t high, const uint32_t* units,
                         uint32_t count) {
    PLX_VERIFY(length >= 1 && length <= 4, "Invalid CMap: invalid code size");
    if (low > high) return;
    // A one-code range joins the single codes and is therefore found ahead of any range that
    // covers it.
    if (low == high) {
        AddSingle(length, low, units, count);
        return;
    }
    // With the range 0x20 to 0x7E and the unit 1, code 0x22 is later answered with increment 2,
    // which makes its value 3.
    m_ranges[length - 1].Add(low, high, {low, StoreUnits(units, count), count});
}

void CMapTable::Finish() {
    for (auto& singles : m_singles) singles.Finish();
    for (auto& ranges : m_ranges) ranges.Finish();
    m_units.shrink_to_fit();
}

bool CMapTable::FindCompiled(std::span<const uint8_t> tables, std::string_view name,
                             CompiledCMap& found) {
    PLX_VERIFY(tables.size() >= 4 && std::memcmp(tables.data(), "PLXC", 4) == 0,
               "Bad built-in CMap table");
    WordReader in(tables);
    // Steps over the four signature bytes compared above; the number of CMaps follows.
    in.Next();
    const uint32_t count = in.Next();
    for (uint32_t i = 0; i < count; ++i) {
        const std::string_view cmap_name = in.Text();
        const std::string_view parent = in.Text();
        const bool vertical = (in.Next() & 1) != 0;
        // The span handed out begins at the unit count, the first word that FromCompiled reads.
        const size_t start = in.Position();
        uint64_t words = in.Next();
        // The first four counts are single codes of three words each, the last four are ranges of
        // five. With 10 units, 2 singles and 1 range, 10 + 6 + 5 = 21 words are skipped. The
        // 64-bit sum cannot overflow even if all nine counts are at their maximum.
        for (int k = 0; k < 8; ++k) words += uint64_t(in.Next()) * (k < 4 ? 3 : 5);
        in.Skip(words);
        if (cmap_name == name) {
            found = {std::string(parent), vertical, tables.subspan(start, in.Position() - start)};
            return true;
        }
    }
    return false;
}

CMapTable CMapTable::FromCompiled(std::span<const uint8_t> words) {
    WordReader in(words);
    CMapTable table;
    const uint32_t unit_count = in.Next();
    uint32_t counts[8];
    for (uint32_t& count : counts) count = in.Next();
    // Adds in 64 bits, so an offset near the 32-bit limit cannot wrap round and pass. Find relies
    // on this check, as it does none of its own.
    const auto checked = [unit_count](uint32_t offset, uint32_t count) {
        PLX_VERIFY(uint64_t(offset) + count <= unit_count, "Bad built-in CMap table");
    };
    for (int length = 0; length < 4; ++length) {
        // Comes before the vector is sized, so a damaged count raises instead of requesting a huge
        // allocation.
        PLX_VERIFY(in.Has(uint64_t(counts[length]) * 3), "Bad built-in CMap table");
        std::vector<IntervalTable<Slot>::Interval> intervals(counts[length]);
        for (auto& interval : intervals) {
            const uint32_t code = in.Next();
            const uint32_t offset = in.Next();
            const uint32_t count = in.Next();
            checked(offset, count);
            interval = {code, code, {code, offset, count}};
        }
        // The entries are handed over as already finished, in their stored order, so that order
        // must be the one lookups expect.
        table.m_singles[length].AssignFinished(std::move(intervals));
    }
    for (int length = 0; length < 4; ++length) {
        PLX_VERIFY(in.Has(uint64_t(counts[4 + length]) * 5), "Bad built-in CMap table");
        std::vector<IntervalTable<Slot>::Interval> intervals(counts[4 + length]);
        for (auto& interval : intervals) {
            interval.low = in.Next();
            interval.high = in.Next();
            interval.value.start = in.Next();
            interval.value.offset = in.Next();
            interval.value.count = in.Next();
            checked(interval.value.offset, interval.value.count);
        }
        table.m_ranges[length].AssignFinished(std::move(intervals));
    }
    PLX_VERIFY(in.Has(unit_count), "Bad built-in CMap table");
    table.m_units.resize(unit_count);
    for (uint32_t& unit : table.m_units) unit = in.Next();
    return table;
}

// Entries of all code lengths count towards one limit. An Add can still raise while this is false,
// when its units would cross kMaxUnits.
bool CMapTable::IsFull() const {
    size_t entries = 0;
    for (size_t i = 0; i < m_singles.size(); ++i)
        entries += m_singles[i].Size() + m_ranges[i].Size();
    return entries >= kMaxEntries || m_units.size() >= kMaxUnits;
}

bool CMapTable::IsEmpty() const {
    for (size_t i = 0; i < m_singles.size(); ++i)
        if (!m_singles[i].IsEmpty() || !m_ranges[i].IsEmpty()) return false;
    return true;
}

size_t CMapTable::GetHeldBytes() const {
    // Counts capacity, not size, because unused room is held memory too.
    size_t bytes = m_units.capacity() * sizeof(uint32_t);
    for (size_t i = 0; i < m_singles.size(); ++i)
        bytes += m_singles[i].GetHeldBytes() + m_ranges[i].GetHeldBytes();
    return bytes;
}

// `length` must be 1 to 4, as it indexes the arrays unchecked. `value` is left alone when nothing
// is found.
bool CMapTable::Find(int length, uint32_t code, CMapValue& value) const {
    const auto* hit = m_singles[length - 1].Find(code);
    if (!hit) hit = m_ranges[length - 1].Find(code);
    if (!hit) return false;
    const Slot& slot = hit->value;
    // The distance is taken from the slot's start and not from the interval's low end, which
    // Finish may have raised. A range read as 0x10 to 0x2F but cut to begin at 0x20 still gives
    // code 0x20 the increment 0x10.
    value = {m_units.data() + slot.offset, slot.count, code - slot.start};
    return true;
}

} // namespace plx::PDF::Fnt
