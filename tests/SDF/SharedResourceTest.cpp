#include "SDF/SharedResourceCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "SDF/Objects/Dict.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/SharedResource.h"
#include "SDF/SharedResourcePtr.h"
#include "Support/TestDoc.h"

using namespace plx::SDF;
using plx::test::TestDoc;

namespace {

// A resource that counts its deletions.
class Counted : public SharedResource {
public:
    Counted(Obj* obj, int& deletions) : mp_obj(obj), m_deletions(deletions) {}
    ~Counted() override { ++m_deletions; }
    Obj* GetSDFObj() const override { return mp_obj; }

private:
    Obj* mp_obj;
    int& m_deletions;
};

// The users' protocol: find, else build and register, else own alone.
SharedResourcePtr Acquire(Obj* obj, int& deletions, int* builds = nullptr) {
    SharedResourcePtr handle;
    SharedResourceCache::Find(handle, obj);
    if (handle) return handle;
    if (builds) ++*builds;
    auto* resource = new Counted(obj, deletions);
    if (!SharedResourceCache::Insert(handle, resource)) handle = SharedResourcePtr(resource);
    return handle;
}

} // namespace

TEST(SharedResourcePtrTest, LastHandleOfAChainDeletesTheResource) {
    int deletions = 0;
    Dict loose;
    auto a = std::make_unique<SharedResourcePtr>(new Counted(&loose, deletions));
    auto b = std::make_unique<SharedResourcePtr>(*a);
    auto c = std::make_unique<SharedResourcePtr>(*b);
    SharedResourcePtr d;
    d = *a; // enters between a and b
    EXPECT_EQ(a->Get(), d.Get());
    for (auto* middle : {b.get(), &d}) middle->Release();
    EXPECT_EQ(0, deletions);
    EXPECT_FALSE(b->Get());
    a.reset();
    EXPECT_EQ(0, deletions);
    b.reset();
    d.Release();
    EXPECT_EQ(0, deletions);
    c.reset();
    EXPECT_EQ(1, deletions);
}

TEST(SharedResourcePtrTest, SelfAssignmentAndReassignmentKeepChainsSound) {
    int deletions = 0;
    Dict loose;
    SharedResourcePtr a(new Counted(&loose, deletions));
    SharedResourcePtr b(a);
    const SharedResourcePtr& same = b;
    b = same;
    EXPECT_EQ(a.Get(), b.Get());
    SharedResourcePtr other(new Counted(&loose, deletions));
    b = other; // leaves a's chain for other's
    EXPECT_EQ(other.Get(), b.Get());
    a = other; // a was alone: its resource goes
    EXPECT_EQ(1, deletions);
    b.Release();
    a.Release();
    EXPECT_EQ(1, deletions);
    other.Release();
    EXPECT_EQ(2, deletions);
}

TEST(SharedResourcePtrTest, BorrowedHandlesNeitherLinkNorDelete) {
    int deletions = 0;
    Dict loose;
    Counted owned_elsewhere(&loose, deletions);
    {
        SharedResourcePtr borrowed(&owned_elsewhere, true);
        SharedResourcePtr copy(borrowed);
        EXPECT_TRUE(copy.IsBorrowed());
        SharedResourcePtr empty;
        empty = copy;
        EXPECT_TRUE(empty.IsBorrowed());
        EXPECT_EQ(&owned_elsewhere, empty.Get());
        SharedResourcePtr owner(new Counted(&loose, deletions));
        owner = borrowed; // an owning handle that takes a borrowed one lets its own go
        EXPECT_EQ(1, deletions);
        EXPECT_TRUE(owner.IsBorrowed());
    }
    EXPECT_EQ(1, deletions);
}

TEST(SharedResourceCacheTest, CachedResourceOutlivesItsHoldersUntilCleared) {
    int deletions = 0, builds = 0;
    auto doc = std::make_unique<TestDoc>();
    Indirect* font = doc->Add(1, new Dict());
    SharedResourcePtr first = Acquire(font, deletions, &builds);
    SharedResourcePtr second = Acquire(font->Resolve(), deletions, &builds);
    EXPECT_EQ(1, builds);
    EXPECT_EQ(first.Get(), second.Get());
    first.Release();
    second.Release();
    EXPECT_EQ(0, deletions);

    SharedResourcePtr again = Acquire(font, deletions, &builds);
    EXPECT_EQ(1, builds);
    SharedResourcePtr copy(again);
    doc->GetSharedResourceCache()->Clear();
    EXPECT_EQ(1, deletions);
    EXPECT_FALSE(again.Get());
    EXPECT_FALSE(copy.Get());
    again.Release();
    doc.reset();
    EXPECT_EQ(1, deletions);
}

TEST(SharedResourceCacheTest, ObjectsOutsideDocumentsAndUnloadedOnesAreNotCached) {
    int deletions = 0;
    Dict loose;
    SharedResourcePtr alone = Acquire(&loose, deletions);
    ASSERT_TRUE(alone.Get());
    SharedResourcePtr copy(alone);
    SharedResourcePtr found;
    SharedResourceCache::Find(found, &loose);
    EXPECT_FALSE(found.Get());
    SharedResourceCache::Find(found, nullptr);
    EXPECT_FALSE(found.Get());
    alone.Release();
    EXPECT_EQ(0, deletions);
    copy.Release();
    EXPECT_EQ(1, deletions);

    TestDoc doc;
    Indirect* lazy = doc.AddLazy(2, [] { return new Dict(); });
    SharedResourceCache::Find(found, lazy);
    EXPECT_FALSE(found.Get());
    EXPECT_EQ(0, doc.m_loads);
    SharedResourcePtr built = Acquire(lazy, deletions); // Insert loads the object
    EXPECT_EQ(1, doc.m_loads);
    SharedResourceCache::Find(found, lazy);
    EXPECT_EQ(built.Get(), found.Get());
}

TEST(SharedResourceCacheTest, SecondResourceForOneObjectGivesWayToTheFirst) {
    int deletions = 0;
    TestDoc doc;
    Indirect* obj = doc.Add(1, new Dict());
    SharedResourcePtr a, b;
    auto* first = new Counted(obj, deletions);
    auto* second = new Counted(obj, deletions);
    ASSERT_TRUE(SharedResourceCache::Insert(a, first));
    ASSERT_TRUE(SharedResourceCache::Insert(b, second));
    EXPECT_EQ(first, b.Get());
    EXPECT_EQ(1, deletions);
    EXPECT_EQ(1u, doc.GetSharedResourceCache()->Size());
}

// A document whose cache holds kMaxEntries + 1 resources, the first `shared` of them kept
// by holders; `objs` are ordered by address, as the cache orders its keys.
struct FullCache {
    static constexpr size_t kFull = SharedResourceCache::kMaxEntries + 1;

    explicit FullCache(size_t shared) {
        for (uint32_t i = 0; i < kFull; ++i) objs.push_back(doc.Add(i + 1, new Dict()));
        std::sort(objs.begin(), objs.end(),
                  [](Indirect* a, Indirect* b) { return a->Resolve() < b->Resolve(); });
        holders.reserve(kFull);
        for (size_t i = 0; i < kFull; ++i) {
            SharedResourcePtr h = Acquire(objs[i], deletions);
            if (i < shared) holders.push_back(h);
        }
    }
    // Builds and registers a resource for a new object, keeping no handle.
    void InsertNew() { Acquire(doc.Add(next++, new Dict()), deletions); }
    bool Cached(Obj* obj) {
        SharedResourcePtr probe;
        SharedResourceCache::Find(probe, obj);
        return probe.Get() != nullptr;
    }
    size_t Size() { return doc.GetSharedResourceCache()->Size(); }

    TestDoc doc;
    int deletions = 0;
    uint32_t next = 100;
    std::vector<Indirect*> objs;
    std::vector<SharedResourcePtr> holders;
};

TEST(SharedResourceCacheTest, FullCacheNeverEvictsSharedEntries) {
    FullCache cache(FullCache::kFull);
    cache.InsertNew();
    EXPECT_EQ(0, cache.deletions);
    EXPECT_EQ(FullCache::kFull + 1, cache.Size());
}

TEST(SharedResourceCacheTest, FullCacheEvictsLowerKeyAmongEqualScores) {
    FullCache cache(0);
    cache.InsertNew();
    EXPECT_EQ(1, cache.deletions);
    EXPECT_EQ(FullCache::kFull, cache.Size());
    EXPECT_FALSE(cache.Cached(cache.objs[0]));
    EXPECT_TRUE(cache.Cached(cache.objs[1]));
}

TEST(SharedResourceCacheTest, FullCacheEvictsTheEntryLongestNotFound) {
    FullCache cache(0);
    Indirect* found = cache.objs[1];
    Indirect* forgotten = cache.objs[2];
    cache.InsertNew();                // evicts the lowest key; the others drop to score 0
    EXPECT_TRUE(cache.Cached(found)); // back to score 1
    cache.InsertNew();
    EXPECT_EQ(2, cache.deletions);
    EXPECT_TRUE(cache.Cached(found));
    EXPECT_FALSE(cache.Cached(forgotten));
}

// A page that holds its fonts while it is read: once the holders let go, the entries stay
// until the cache passes twice their number above the usual limit, so that the next pages
// find them.
TEST(SharedResourceCacheTest, SharedEntriesRaiseTheLimitForTheirTimeUnshared) {
    FullCache cache(FullCache::kFull - 2);
    cache.InsertNew();
    EXPECT_EQ(0, cache.deletions);
    const size_t limit = SharedResourceCache::kMaxEntries + 2 * (FullCache::kFull - 2);
    EXPECT_EQ(limit, cache.doc.GetSharedResourceCache()->Limit());
    cache.holders.clear();
    while (cache.Size() < limit) cache.InsertNew();
    EXPECT_EQ(0, cache.deletions);
    for (Indirect* obj : cache.objs) EXPECT_TRUE(cache.Cached(obj));
    cache.InsertNew();
    cache.InsertNew();
    EXPECT_EQ(1, cache.deletions);
    EXPECT_EQ(limit + 1, cache.Size());
}

namespace {

// A resource that holds the resource of another object as a member, as a Type 0 font holds
// its descendant.
class Holder : public Counted {
public:
    Holder(Obj* obj, Obj* part, int& deletions)
        : Counted(obj, deletions), m_part(Acquire(part, deletions)) {}

private:
    SharedResourcePtr m_part;
};

} // namespace

// Pages each with a font of its own that holds a descendant: the descendants that the kept
// fonts hold are not in use, so the fonts of earlier pages go and their descendants after
// them.
TEST(SharedResourceCacheTest, WhatKeptResourcesHoldDoesNotRaiseTheLimit) {
    TestDoc doc;
    int deletions = 0;
    uint32_t next = 1;
    for (int page = 0; page < 200; ++page) {
        Obj* font = doc.Add(next++, new Dict());
        Obj* descendant = doc.Add(next++, new Dict());
        SharedResourcePtr handle;
        Holder* built = nullptr;
        {
            SharedResourcePtr::Building building;
            built = new Holder(font, descendant, deletions);
        }
        ASSERT_TRUE(SharedResourceCache::Insert(handle, built));
    }
    const SharedResourceCache& cache = *doc.GetSharedResourceCache();
    EXPECT_EQ(SharedResourceCache::kMaxEntries, cache.Limit());
    EXPECT_LE(cache.Size(), cache.Limit() + 1);
    EXPECT_GE(deletions, 2 * 200 - int(cache.Limit()) - 1);
}
