/*
 * Keeps what was read from a document's indirect objects for the next font that needs it. Find
 * fills a place with the key and change count, the caller reads the object with no lock of this
 * class held, and Keep files the result under that place. Two threads may therefore read one
 * object at once, and the later Keep replaces the entry. Entries refer to values weakly; here only
 * the recent list keeps values alive.
 */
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
    // Taken before the object is read, so that Keep can tell whether the document changed
    // meanwhile.
    place.changes = impl->GetCacheInvalidator().GetChangeCount();
    SharedReadings& readings = *place.readings;
    std::lock_guard guard(readings.m_mutex);
    if (!readings.IsCurrent(place.changes)) return true;
    const auto it = readings.m_entries.find(place.key);
    if (it == readings.m_entries.end()) return true;
    const Entry& entry = it->second;
    place.value = entry.value.lock();
    place.bytes = entry.bytes;
    place.failure = entry.failure;
    // A value whose last holder is gone counts as not found and is read again, while a kept
    // "nothing" counts as found with a null value.
    place.found = place.value || entry.none || entry.failure;
    if (place.value) readings.HoldRecent(place.value, place.bytes);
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
        // Doubling the survivors keeps the sweep rare: 20 left set the next one at 128 entries,
        // 150 left at 300.
        readings.m_prune_at = std::max(2 * kRecent, 2 * entries.size());
    }
    entries.insert_or_assign(
        place.key, Entry{place.value, place.bytes, !place.value && !place.failure, place.failure});
    if (place.value) readings.HoldRecent(place.value, place.bytes);
}

void SharedReadings::HoldRecent(const std::shared_ptr<const void>& value, size_t bytes) {
    // Found again, a reading moves to the end: the one used longest ago goes first.
    const auto held = std::find_if(m_recent.begin(), m_recent.end(),
                                   [&](const Held& h) { return h.value == value; });
    if (held != m_recent.end()) {
        m_recent_bytes -= held->bytes;
        m_recent.erase(held);
    }
    if (bytes > kRecentBytes) return;
    m_recent.push_back({value, bytes});
    m_recent_bytes += bytes;
    // The new reading fits the byte bound alone, so the loop ends before dropping it: with 30 MB
    // held and 5 MB added, the oldest go until the total is within 32 MB.
    while (m_recent.size() > kRecent || m_recent_bytes > kRecentBytes) {
        m_recent_bytes -= m_recent.front().bytes;
        m_recent.pop_front();
    }
}

bool SharedReadings::IsCurrent(uint64_t changes) {
    return m_changes.Admit(changes, [this] {
        m_entries.clear();
        m_recent.clear();
        m_recent_bytes = 0;
    });
}

} // namespace plx::PDF::Fnt
