#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "FontSupport/FontData.h"
#include "FontSupport/SmallVector.h"

namespace plx::FT {

// Font programs by name, bounded by the total size of the programs held: adding a program
// that would push the total past the budget first evicts the least recently used ones. A
// program is held once, in one slot, whatever number of names refer to it. Evicting a slot
// does not search the names: each name remembers its slot and the slot's generation, and a
// name whose generation no longer matches is dropped when it is next looked up.
//
// Not synchronised; the face cache calls it under its own lock. A program larger than the
// budget empties the cache and is then held alone.
class FontDataCache {
public:
    // `budget` in bytes; 0 counts as 1.
    explicit FontDataCache(uint32_t budget);

    // Binds `name` to `data`, adding the program when it is new. An empty name or a null
    // program does nothing.
    void Insert(std::string_view name, std::shared_ptr<FontData> data);
    // The program bound to `name`, or null (also for an empty or stale name).
    std::shared_ptr<FontData> Lookup(std::string_view name);

    uint32_t GetBudget() const { return m_budget; }
    // Sum of the sizes of the programs held.
    uint64_t GetTotal() const { return m_total; }
    // Number of programs held.
    uint32_t GetHeldCount() const { return m_live; }

private:
    struct Slot {
        uint32_t stamp = 0;
        uint32_t generation = 0; // 0: free
        std::shared_ptr<FontData> data;
    };
    struct SlotRef {
        uint32_t slot = 0;
        uint32_t generation = 0;
    };
    struct HeapEntry {
        uint32_t stamp;
        uint32_t slot;
    };

    SlotRef AddData(const std::shared_ptr<FontData>& data);
    void MakeRoom(uint32_t size);
    void Evict(uint32_t slot);
    bool IsCurrent(const SlotRef& ref) const;
    static uint32_t Next(uint32_t& counter);

    uint32_t m_stamp = 0;
    uint32_t m_generation = 0;
    SmallVector<Slot, 16> m_slots;
    SmallVector<uint32_t, 16> m_free;
    std::map<std::string, SlotRef, std::less<>> m_names;
    std::map<const FontData*, SlotRef> m_buffers;
    uint32_t m_budget;
    // Wider than a program's size so that a huge program cannot wrap the sum.
    uint64_t m_total = 0;
    uint32_t m_live = 0;
};

} // namespace plx::FT
