#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "SDF/SharedResourcePtr.h"

namespace plx::SDF {

class Obj;
class SharedResource;

// A document's resources by the direct SDF object they were built from (an Indirect
// stands for its value), so that the second use of a font dictionary, colour space,
// function or shading finds the resource built by the first.
//
// Each entry holds the head handle of its resource's chain: a cached resource lives until
// it is evicted or the cache is cleared, also when no holder keeps a handle. Once the
// cache holds more than its limit, every new entry first evicts the unshared entry (no
// holder's handle) that has gone longest without being found; shared entries are never
// evicted. The limit is kMaxEntries above twice the most entries an eviction pass found in
// use: a page that holds fifty fonts while it is read leaves room for the fonts of the
// pages around it, so that a document's fonts are not built again page after page. An
// entry held only by members of resources (a Type 0 font's descendant, an indexed space's
// base; see SharedResourcePtr::Building) is shared but not in use: counted, the limit would
// rise with what the kept resources hold, and every font of a document whose pages each
// have Type 0 fonts of their own would stay built.
//
// Users look a resource up by its object (Find); on a miss they build it and register it
// (Insert). Find and Insert reach the cache through the object's document and take the
// resource lock (SharedResource::GetMutex()); Clear does not.
class SharedResourceCache {
public:
    static constexpr size_t kMaxEntries = 20;

    SharedResourceCache() = default;
    SharedResourceCache(const SharedResourceCache&) = delete;
    SharedResourceCache& operator=(const SharedResourceCache&) = delete;
    // Clear.
    ~SharedResourceCache();

    // Points `handle` (released first) at the resource cached for `obj` and shares it;
    // leaves it empty when there is none, when `obj` is null or outside a document, or
    // when `obj` is an Indirect whose value is not loaded.
    static void Find(SharedResourcePtr& handle, const Obj* obj);
    // Registers `resource`, built from its GetSDFObj(), and points `handle` (released
    // first) at the cached resource. False, with nothing changed and `resource` still the
    // caller's, when that object belongs to no document. Otherwise the cache owns
    // `resource`, or deletes it when the object had a resource already (another thread
    // built it first): use the handle, not the pointer, afterwards.
    static bool Insert(SharedResourcePtr& handle, SharedResource* resource);

    // Deletes every cached resource; every handle that shared one is left empty. Runs
    // while the document is torn down or rewritten, on the thread that owns it.
    void Clear();
    size_t Size() const { return m_entries.size(); }
    // The entries held before a new one evicts another.
    size_t Limit() const { return m_limit; }

private:
    struct Entry {
        SharedResourcePtr handle; // never borrowed; the head of the resource's chain
        int32_t score = 1;        // 1 when made or found, lowered by each eviction pass
    };

    static SharedResourceCache* Of(const Obj* obj);
    // Raises the limit to what the entries in use ask for, then deletes the unshared entry
    // with the lowest score (the first in key order on a tie), after lowering the score of
    // every unshared entry; deletes nothing when the raised limit leaves room.
    void EvictOne();

    std::map<const Obj*, Entry> m_entries;
    size_t m_limit = kMaxEntries;
};

} // namespace plx::SDF
