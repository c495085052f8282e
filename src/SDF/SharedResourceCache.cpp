#include "SDF/SharedResourceCache.h"

#include <algorithm>
#include <mutex>

#include "SDF/DocBase.h"
#include "SDF/Objects/Obj.h"
#include "SDF/SharedResource.h"

namespace plx::SDF {

namespace {
using Guard = std::lock_guard<std::recursive_mutex>;
// Above any score an entry can have, so that the first candidate is always chosen.
constexpr int32_t kNoScore = 10000000;
} // namespace

SharedResourceCache::~SharedResourceCache() {
    Clear();
}

SharedResourceCache* SharedResourceCache::Of(const Obj* obj) {
    DocBase* doc = obj ? obj->GetDocBase() : nullptr;
    return doc ? doc->GetSharedResourceCache() : nullptr;
}

void SharedResourceCache::Find(SharedResourcePtr& handle, const Obj* obj) {
    Guard guard(SharedResource::GetMutex());
    handle.Reset();
    SharedResourceCache* cache = Of(obj);
    if (!cache) return;
    const Obj* key = obj->IsIndirect() ? obj->Resolve(false) : obj;
    if (!key) return;
    const auto it = cache->m_entries.find(key);
    if (it == cache->m_entries.end()) return;
    it->second.score = 1;
    handle.LinkBehind(it->second.handle);
}

bool SharedResourceCache::Insert(SharedResourcePtr& handle, SharedResource* resource) {
    const Obj* obj = resource->GetSDFObj();
    SharedResourceCache* cache = Of(obj);
    if (!cache) return false;
    // Loading happens under the document's object lock; it is done before the resource
    // lock is taken, so that the two are never taken in both orders.
    const Obj* key = obj->IsIndirect() ? obj->Resolve(true) : obj;
    Guard guard(SharedResource::GetMutex());
    handle.Reset();
    auto it = cache->m_entries.find(key);
    if (it == cache->m_entries.end()) {
        if (cache->m_entries.size() > cache->m_limit) cache->EvictOne();
        it = cache->m_entries.emplace(key, Entry{}).first;
        it->second.handle.mp_target = resource;
    } else if (it->second.handle.mp_target != resource) {
        delete resource;
    }
    handle.LinkBehind(it->second.handle);
    return true;
}

void SharedResourceCache::EvictOne() {
    // In use: held by a handle other than the members of resources, which the cache keeps.
    size_t shared = 0;
    for (const auto& [key, entry] : m_entries) {
        for (const SharedResourcePtr* h = entry.handle.mp_next; h; h = h->mp_next) {
            if (h->IsWithinResource()) continue;
            ++shared;
            break;
        }
    }
    m_limit = std::max(m_limit, kMaxEntries + 2 * shared);
    if (m_entries.size() <= m_limit) return;
    auto choice = m_entries.end();
    int32_t lowest = kNoScore;
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        Entry& entry = it->second;
        if (entry.handle.mp_next) continue;
        --entry.score;
        if (entry.score < lowest) {
            lowest = entry.score;
            choice = it;
        }
    }
    if (choice == m_entries.end()) return;
    delete choice->second.handle.mp_target;
    choice->second.handle.mp_target = nullptr;
    m_entries.erase(choice);
}

void SharedResourceCache::Clear() {
    for (auto& [key, entry] : m_entries) {
        for (SharedResourcePtr* holder = entry.handle.mp_next; holder; holder = holder->mp_next)
            holder->mp_target = nullptr;
        delete entry.handle.mp_target;
        entry.handle.mp_target = nullptr;
    }
    m_entries.clear();
}

} // namespace plx::SDF
