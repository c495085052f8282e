#include "PDF/Font/CMapTable.h"

#include "Common/Exception.h"

namespace plx::PDF::Fnt {

uint32_t CMapTable::StoreUnits(const uint32_t* units, uint32_t count) {
    PLX_VERIFY(m_units.size() + count <= UINT32_MAX, "Bad CMap value");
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
    if (low == high) {
        AddSingle(length, low, units, count);
        return;
    }
    m_ranges[length - 1].Add(low, high, {low, StoreUnits(units, count), count});
}

void CMapTable::Finish() {
    for (auto& singles : m_singles) singles.Finish();
    for (auto& ranges : m_ranges) ranges.Finish();
    m_units.shrink_to_fit();
}

bool CMapTable::Find(int length, uint32_t code, CMapValue& value) const {
    const auto* hit = m_singles[length - 1].Find(code);
    if (!hit) hit = m_ranges[length - 1].Find(code);
    if (!hit) return false;
    const Slot& slot = hit->value;
    value = {m_units.data() + slot.offset, slot.count, code - slot.start};
    return true;
}

} // namespace plx::PDF::Fnt
