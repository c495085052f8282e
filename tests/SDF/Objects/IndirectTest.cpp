/*
 * Exercises a document entry that stands in for its value and loads it on first use. The tests
 * create entries through TestDoc from a ready value, a loader callback or a free slot, then query
 * the entry as if it were the value. Value queries run the loader, while Resolve(false) only peeks
 * at what is already there. Later tests replace values and follow a change inside a value up
 * through its owner to the entry's modified flag and the document's cache invalidator.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "SDF/Objects/Array.h"
#include "SDF/CacheIdentifier.h"
#include "SDF/Objects/Dict.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Null.h"
#include "SDF/Objects/Number.h"
#include "Support/Raises.h"
#include "Support/TestDoc.h"

using namespace plx::SDF;
using plx::test::TestDoc;

TEST(IndirectTest, ValueQueriesLoadOnFirstUse) {
    TestDoc doc;
    Indirect* ref = doc.AddLazy(4, [] { return new Number(42); });
    EXPECT_FALSE(ref->IsLoaded());
    EXPECT_EQ(nullptr, ref->Resolve(false));
    EXPECT_FALSE(ref->IsLoaded());
    // Entry facts never load.
    EXPECT_EQ(4u, ref->GetObjNum());
    EXPECT_FALSE(ref->IsFree());
    ref->Hash();
    EXPECT_EQ(0, doc.m_loads);

    // The type belongs to the value, so this is the first call that runs the loader; GetNumber
    // then reuses the result and the count stays at 1.
    EXPECT_EQ(Obj::e_number, ref->GetType());
    EXPECT_TRUE(ref->IsLoaded());
    EXPECT_EQ(42, ref->GetNumber());
    EXPECT_EQ(1, doc.m_loads);
    EXPECT_EQ(ref, ref->GetObj()->GetOwner());
    EXPECT_EQ(ref->GetObj(), ref->Resolve(false));
}

TEST(IndirectTest, AFailedLoadLeavesTheEntryUnloadedAndIsRetried) {
    TestDoc doc;
    int calls = 0;
    Indirect* ref = doc.AddLazy(2, [&]() -> Obj* {
        // Raises on the first call only, so one loader covers both the failure and the retry.
        if (++calls == 1) PLX_RAISE("Parse failed");
        return new Null;
    });
    EXPECT_RAISES_MSG(ref->IsNull(), "Parse failed");
    EXPECT_FALSE(ref->IsLoaded());
    EXPECT_TRUE(ref->IsNull());

    Indirect* free_entry = doc.AddFree(3);
    EXPECT_RAISES(free_entry->GetType(), "obj.IsFree() == false", "Attempt to load a free object");
}

TEST(IndirectTest, ConcurrentFirstUsesLoadOnce) {
    TestDoc doc;
    std::atomic<int> made{0};
    Indirect* ref = doc.AddLazy(8, [&] {
        ++made;
        // Holds the first load open so that the other threads arrive while it is still running.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return new Number(1);
    });
    std::vector<std::thread> threads;
    std::atomic<int> ones{0};
    for (int i = 0; i < 8; ++i) threads.emplace_back([&] { ones += ref->GetNumber() == 1; });
    for (auto& t : threads) t.join();
    EXPECT_EQ(1, made.load());
    EXPECT_EQ(8, ones.load());
}

TEST(IndirectTest, SetObjAdoptsOrOnlyStores) {
    TestDoc doc;
    Indirect* a = doc.Add(1, new Number(1));
    auto* dict = new Dict;
    // Kept to observe ownership later: a nested number reports the entry as its owner, not the
    // dictionary around it.
    Obj* inner = dict->PutNumber(e_Count, 2);
    a->SetObj(dict, true); // the old number is deleted (ASan checks)
    EXPECT_EQ(a, inner->GetOwner());
    EXPECT_RAISES_MSG(a->SetObj(nullptr, true), "The value of an indirect object can't be NULL");

    // Swapping two values as the document does.
    Indirect* b = doc.Add(2, new Null);
    Obj* va = a->Resolve(false);
    Obj* vb = b->Resolve(false);
    // Passing false accepts null and leaves the old value alive. Adopting vb straight away would
    // delete the dictionary that va still points to.
    a->SetObj(nullptr, false);
    b->SetObj(nullptr, false);
    a->SetObj(vb, true);
    b->SetObj(va, true);
    EXPECT_TRUE(a->IsNull());
    EXPECT_EQ(2u, inner->GetObjNum());
}

TEST(IndirectTest, ChangesInsideTheValueMarkTheEntryAndReachTheInvalidator) {
    TestDoc doc;
    auto* dict = new Dict;
    Obj* count = dict->PutNumber(e_Count, 1);
    Indirect* five = doc.Add(5, dict);
    CacheIdentifier id(five);
    doc.GetCacheInvalidator().Register(&id);
    EXPECT_FALSE(doc.GetCacheInvalidator().IsStale(&id));

    // The change is made on the nested number, never on the entry itself.
    count->SetNumber(2);
    EXPECT_TRUE(five->IsModified());
    EXPECT_TRUE(doc.GetCacheInvalidator().IsStale(&id));

    five->SetModified(false);
    EXPECT_FALSE(five->IsModified());
    EXPECT_FALSE(count->IsModified());
}

TEST(IndirectTest, ForwardsContainerOperationsToItsValue) {
    TestDoc doc;
    Indirect* arr = doc.AddLazy(6, [] { return new Array; });
    arr->PushBackNumber(1);
    // Index 0, value 0: the array goes from [1] to [0, 1], EraseAt(0) leaves [1], and Replace(0,
    // 7) ends with [7].
    arr->InsertNumber(0, 0);
    EXPECT_EQ(2u, arr->Size());
    EXPECT_EQ(1, arr->GetAt(1)->GetNumber());
    arr->EraseAt(0);
    arr->Replace(0, new Number(7));
    EXPECT_EQ(7, arr->GetAt(0)->GetNumber());
    EXPECT_TRUE(arr->IsArray());
    EXPECT_TRUE(arr->IsContainer());
    EXPECT_TRUE(arr->IsModified());

    Indirect* d = doc.AddLazy(7, [] { return new Dict; });
    d->PutName(e_Type, "Page");
    EXPECT_STREQ("Page", d->Get(e_Type).Value()->GetName());
    EXPECT_EQ(d->DictEnd(), d->Rename("Missing", "X"));
    d->Rename("Type", "T");
    EXPECT_TRUE(d->FindObj(e_T)->IsName());
    d->Erase(e_T);
    // Empty proves that Rename moved the pair instead of copying it, and that the failed rename
    // added no "X".
    EXPECT_EQ(d->DictBegin(), d->DictEnd());
}
