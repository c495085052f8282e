#include "FontSupport/FontDataCache.h"

#include <algorithm>

namespace plx::FT {

FontDataCache::FontDataCache(uint32_t budget) : m_budget(budget == 0 ? 1 : budget) {}

uint32_t FontDataCache::Next(uint32_t& counter) {
    if (counter == 0) {
        counter = 1; // 0 marks a free slot or an unset name, so it is never handed out
    }
    return counter++;
}

bool FontDataCache::IsCurrent(const SlotRef& ref) const {
    return ref.generation != 0 && ref.slot < m_slots.size() &&
           m_slots[ref.slot].generation == ref.generation;
}

void FontDataCache::Insert(std::string_view name, std::shared_ptr<FontData> data) {
    if (name.empty() || !data) {
        return;
    }
    auto it = m_names.find(name);
    if (it == m_names.end()) {
        it = m_names.emplace(std::string(name), SlotRef{}).first;
    }
    SlotRef& ref = it->second;
    if (IsCurrent(ref)) {
        Slot& slot = m_slots[ref.slot];
        if (slot.data == data) {
            slot.stamp = Next(m_stamp);
            return;
        }
        // The name moves to another program: its slot gives up the old program (the other
        // names of that slot go stale) and the new one is added through the budget like any
        // other, or found where it is already held.
        Evict(ref.slot);
    }
    ref = AddData(data);
}

FontDataCache::SlotRef FontDataCache::AddData(const std::shared_ptr<FontData>& data) {
    auto it = m_buffers.find(data.get());
    if (it != m_buffers.end()) {
        m_slots[it->second.slot].stamp = Next(m_stamp);
        return it->second;
    }
    const uint32_t generation = Next(m_generation);
    MakeRoom(data->GetSize());
    uint32_t index;
    if (!m_free.empty()) {
        index = m_free.back();
        m_free.pop_back();
    } else {
        index = m_slots.size();
        m_slots.push_back(Slot{});
    }
    m_total += data->GetSize();
    ++m_live;
    Slot& slot = m_slots[index];
    slot.generation = generation;
    slot.data = data;
    slot.stamp = Next(m_stamp);
    const SlotRef ref{index, generation};
    m_buffers.emplace(data.get(), ref);
    return ref;
}

void FontDataCache::MakeRoom(uint32_t size) {
    if (m_total + size < m_budget || m_live == 0) {
        return;
    }
    if (size >= m_budget) {
        for (uint32_t i = 0; i < m_slots.size(); ++i) {
            if (m_slots[i].generation != 0) {
                Evict(i);
            }
        }
        return;
    }
    // Oldest on top; ages are taken in wrapping arithmetic so that they compare correctly
    // across the wrap of the stamp counter.
    const uint32_t now = m_stamp;
    auto younger = [now](const HeapEntry& a, const HeapEntry& b) {
        return static_cast<uint32_t>(now - a.stamp) < static_cast<uint32_t>(now - b.stamp);
    };
    SmallVector<HeapEntry, 16> heap;
    for (uint32_t i = 0; i < m_slots.size(); ++i) {
        if (m_slots[i].generation != 0) {
            heap.push_back(HeapEntry{m_slots[i].stamp, i});
            std::push_heap(heap.begin(), heap.end(), younger);
        }
    }
    while (m_total + size > m_budget && !heap.empty()) {
        std::pop_heap(heap.begin(), heap.end(), younger);
        const uint32_t oldest = heap.back().slot;
        heap.pop_back();
        Evict(oldest);
    }
}

void FontDataCache::Evict(uint32_t index) {
    Slot& slot = m_slots[index];
    if (slot.data) {
        m_total -= slot.data->GetSize();
        --m_live;
        m_buffers.erase(slot.data.get());
        slot.data.reset();
    }
    slot.stamp = 0;
    slot.generation = 0;
    m_free.push_back(index);
}

std::shared_ptr<FontData> FontDataCache::Lookup(std::string_view name) {
    if (name.empty()) {
        return nullptr;
    }
    auto it = m_names.find(name);
    if (it == m_names.end()) {
        return nullptr;
    }
    if (IsCurrent(it->second)) {
        Slot& slot = m_slots[it->second.slot];
        slot.stamp = Next(m_stamp);
        return slot.data;
    }
    m_names.erase(it);
    return nullptr;
}

} // namespace plx::FT
