#include <gtest/gtest.h>

#include <memory>

#include "SDF/CacheIdentifier.h"
#include "SDF/CacheInvalidator.h"
#include "SDF/Objects/Dict.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Null.h"
#include "SDF/SkipPagesCacheIdentifier.h"
#include "Support/TestDoc.h"

using namespace plx::SDF;
using plx::test::TestDoc;

namespace {

// Fixture: a page tree, node 1 with /Kids [2 3] and /Count 2; each page has /Contents and
// /Resources references of its own (10 + n, 20 + n).
class CacheInvalidatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = doc.Add(1, new Dict);
        root->PutName(e_Type, "Pages");
        root->PutNumber(e_Count, 2);
        Obj* kids = root->PutArray(e_Kids);
        for (uint32_t n : {2u, 3u}) {
            Indirect* page = doc.Add(n, new Dict);
            page->PutName(e_Type, "Page");
            page->Put(e_Parent, root);
            page->Put(e_Contents, doc.Add(10 + n, new Dict));
            page->Put(e_Resources, doc.Add(20 + n, new Dict));
            kids->PushBack(page);
            pages.push_back(page);
        }
    }

    CacheInvalidator& inv() { return doc.GetCacheInvalidator(); }

    TestDoc doc;
    Indirect* root = nullptr;
    std::vector<Indirect*> pages;
};

// Counts the changes a check considers.
class CountingIdentifier : public CacheIdentifier {
public:
    using CacheIdentifier::CacheIdentifier;
    bool IgnoreChange(const ChangePair&) const override {
        ++considered;
        return false;
    }
    mutable int considered = 0;
};

} // namespace

TEST_F(CacheInvalidatorTest, ChangesInsidePagesDoNotMakeThePageCacheStale) {
    SkipPagesCacheIdentifier id(root);
    inv().Register(&id);
    EXPECT_FALSE(inv().IsStale(&id));

    pages[0]->FindObj(e_Contents)->PutNumber(e_Length, 5);
    pages[1]->FindObj(e_Resources)->PutDict(e_Font);
    pages[0]->PutNumber(e_Rotate, 90);
    EXPECT_FALSE(inv().IsStale(&id));

    std::set<Indirect*> deps = id.GetDependencies();
    EXPECT_EQ(std::set<Indirect*>{root}, deps);

    root->PutNumber(e_Count, 3);
    EXPECT_TRUE(inv().IsStale(&id));
    EXPECT_TRUE(inv().IsStale(&id)); // stays stale until replaced
}

TEST_F(CacheInvalidatorTest, APlainIdentifierDependsOnEverythingReachable) {
    CacheIdentifier id(root);
    inv().Register(&id);
    EXPECT_EQ(7u, id.GetDependencies().size());
    pages[1]->FindObj(e_Resources)->PutDict(e_Font);
    EXPECT_TRUE(inv().IsStale(&id));
}

TEST_F(CacheInvalidatorTest, ChangesBeforeAnyRegistrationLeaveNoTrace) {
    root->PutNumber(e_Count, 3);
    CacheIdentifier id(root);
    inv().Register(&id);
    EXPECT_FALSE(inv().IsStale(&id));
    // A change the current state recorded, then a fresh check after it is found current.
    pages[0]->PutNumber(e_Rotate, 0);
    EXPECT_TRUE(inv().IsStale(&id));
}

TEST_F(CacheInvalidatorTest, AChangeToldWithAndWithoutItsObjectCountsOnce) {
    CountingIdentifier id(root);
    inv().Register(&id);
    Obj* count = root->FindObj(e_Count);
    inv().OnObjModified(root, count);
    inv().OnObjModified(root, nullptr);
    inv().OnObjModified(pages[0], count);
    inv().OnObjModified(pages[0], pages[0]);
    EXPECT_TRUE(inv().IsStale(&id));
    // root: its null pair only; page 2: both pairs with an object.
    EXPECT_EQ(3, id.considered);
}

TEST_F(CacheInvalidatorTest, DeletingTheRootEntryOrphansItsIdentifier) {
    Indirect* lone = doc.Add(40, new Dict);
    auto id = std::make_unique<CacheIdentifier>(lone);
    inv().Register(id.get());
    doc.Remove(40);
    EXPECT_EQ(nullptr, id->GetRoot());
    EXPECT_FALSE(inv().IsRegistered(id.get()));
    EXPECT_TRUE(inv().IsStale(id.get()));
    id.reset(); // no document to tell any more
}

TEST_F(CacheInvalidatorTest, ReplacingAnIdentifierKeepsTheNewOneTrackingTheRoot) {
    Indirect* lone = doc.Add(41, new Dict);
    auto old_id = std::make_unique<CacheIdentifier>(lone);
    inv().Register(old_id.get());
    auto new_id = std::make_unique<CacheIdentifier>(lone);
    inv().Register(new_id.get());
    old_id.reset();
    EXPECT_TRUE(inv().IsRegistered(new_id.get()));
    doc.Remove(41);
    // The new identifier heard that its root went away.
    EXPECT_EQ(nullptr, new_id->GetRoot());
}

TEST_F(CacheInvalidatorTest, IdentifiersOutlivingTheInvalidatorLoseTheirRoot) {
    auto id = std::make_unique<CacheIdentifier>(nullptr);
    {
        TestDoc doc;
        Indirect* r = doc.Add(1, new Dict);
        id = std::make_unique<CacheIdentifier>(r);
        doc.GetCacheInvalidator().Register(id.get());
        // The document removes its entries first; the registration goes with the root.
    }
    EXPECT_EQ(nullptr, id->GetRoot());
}
