#include "PDF/Font/SharedReadings.h"

#include <algorithm>

#include "SDF/DocImpl.h"
#include "SDF/DocImplCaches.h"
#include "SDF/Objects/Obj.h"
#include "SDF/SDFDoc.h"

namespace plx::PDF::Fnt {

bool SharedReadings::Find(const SDF::Obj& obj, Kind kind, Place& place) {
    // A direct object answers its holder's number, which other direct objects share.
    if (!obj.IsIndirect()) return false;
    SDF::SDFDoc* doc = obj.GetDoc();
    SDF::DocImpl* impl = doc ? doc->GetImpl() : nullptr;
    SDF::DocImplCaches* caches = impl ? impl->GetCaches() : nullptr;
    if (!caches) return false;
    {
        std::lock_guard guard(caches->lock);
        if (!caches->shared_readings) caches->shared_readings = std::make_unique<SharedReadings>();
        place.readings = static_cast<SharedReadings*>(caches->shared_readings.get());
    }
    place.key = {obj.GetObjNum(), kind};
    place.changes = impl->GetCacheInvalidator().GetChangeCount();
    SharedReadings& readings = *place.readings;
    std::lock_guard guard(readings.m_mutex);
    if (!readings.IsCurrent(place.changes)) return true;
    const auto it = readings.m_entries.find(place.key);
    if (it == readings.m_entries.end()) return true;
    const Entry& entry = it->second;
    place.value = entry.value.lock();
    place.failure = entry.failure;
    place.found = place.value || entry.none || entry.failure;
    if (place.value) readings.HoldRecent(place.value);
    return true;
}

void SharedReadings::Keep(const Place& place) {
    SharedReadings& readings = *place.readings;
    std::lock_guard guard(readings.m_mutex);
    if (!readings.IsCurrent(place.changes)) return;
    auto& entries = readings.m_entries;
    if (entries.size() >= readings.m_prune_at) {
        std::erase_if(entries, [](const auto& item) {
            const Entry& entry = item.second;
            return !entry.none && !entry.failure && entry.value.expired();
        });
        readings.m_prune_at = std::max(2 * kRecent, 2 * entries.size());
    }
    entries.insert_or_assign(place.key,
                             Entry{place.value, !place.value && !place.failure, place.failure});
    if (place.value) readings.HoldRecent(place.value);
}

void SharedReadings::HoldRecent(const std::shared_ptr<const void>& value) {
    if (m_recent.size() < kRecent) {
        m_recent.push_back(value);
        return;
    }
    m_recent[m_next_recent] = value;
    m_next_recent = (m_next_recent + 1) % kRecent;
}

bool SharedReadings::IsCurrent(uint64_t changes) {
    return m_changes.Admit(changes, [this] {
        m_entries.clear();
        m_recent.clear();
        m_next_recent = 0;
    });
}

} // namespace plx::PDF::Fnt
