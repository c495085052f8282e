/*
 * Checks how visitors move over an object graph and how ownership spreads through it. Two small
 * visitors log or count what they are handed; the tests build graphs in memory, call Accept on one
 * object and compare the log, the counts or the modified flags that result. A container visitor
 * descends and follows references, while a plain one stays on the object it was given. A cycle, a
 * chain of 200000 references and 5001 nested arrays set the limits the walk has to bear.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SDF/Objects/Array.h"
#include "SDF/Objects/AssocIndirectVst.h"
#include "SDF/Objects/ContainerVisitor.h"
#include "SDF/Objects/Dict.h"
#include "SDF/Write/DirtCleaner.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Null.h"
#include "SDF/Objects/Number.h"
#include "Support/TestDoc.h"

using namespace plx::SDF;
using plx::test::TestDoc;

namespace {

// Records the visit order: containers as "[" / "<<", names and numbers by value.
class Recorder : public ContainerVisitor {
public:
    void VisitContainer(Container& obj) override { log.push_back(obj.IsArray() ? "[" : "<<"); }
    void VisitName(Name& obj) override { log.push_back(std::string("/") + obj.GetName()); }
    void VisitNumber(Number& obj) override {
        log.push_back(std::to_string(static_cast<int>(obj.GetNumber())));
    }
    std::vector<std::string> log;
};

// Derives from ObjVisitor directly, so an array ends up in VisitObj and a name in VisitName, and
// nothing descends into the array.
class OnlyTop : public ObjVisitor {
public:
    void VisitObj(Obj&) override { ++objs; }
    void VisitName(Name&) override { ++names; }
    int objs = 0, names = 0;
};

} // namespace

TEST(VisitorTest, ContainerWalkIsDepthFirstWithKeysBeforeValues) {
    Array root;
    Obj* d = root.PushBackDict();
    d->PutName(e_Type, "Page");
    d->PutArray(e_Kids)->PushBackNumber(1);
    root.PushBackNumber(2);
    Recorder r;
    root.Accept(r);
    // /Kids is logged before /Type although /Type was put first, so the order does not follow
    // insertion.
    EXPECT_EQ((std::vector<std::string>{"[", "<<", "/Kids", "[", "1", "/Type", "/Page", "2"}),
              r.log);
}

TEST(VisitorTest, PlainVisitorSeesOnlyTheTopObject) {
    Array a;
    a.PushBackName("X");
    OnlyTop v;
    a.Accept(v);
    EXPECT_EQ(1, v.objs);
    EXPECT_EQ(0, v.names);
    Name n("Y");
    n.Accept(v);
    EXPECT_EQ(1, v.names);
}

TEST(VisitorTest, ReferencesAreFollowedByDefault) {
    TestDoc doc;
    Indirect* ref = doc.AddLazy(3, [] {
        auto* d = new Dict;
        d->PutNumber(e_Count, 5);
        return d;
    });
    Array a;
    a.PushBack(ref);
    Recorder r;
    a.Accept(r);
    // The reference leaves no entry of its own: the log goes straight from the array to the
    // dictionary made by the callback.
    EXPECT_EQ((std::vector<std::string>{"[", "<<", "/Count", "5"}), r.log);
}

TEST(VisitorTest, AssociationStopsAtReferences) {
    TestDoc doc;
    Indirect* nine = doc.Add(9, new Dict);
    Obj* nine_value = nine->PutNumber(e_Count, 1);
    auto* d = new Dict;
    d->Put(e_Parent, nine);
    Obj* kid = d->PutArray(e_Kids)->PushBackNumber(3);
    Indirect* two = doc.Add(2, d);
    // The owner is the enclosing indirect object, not the direct parent: the number sits in an
    // array inside the dictionary, yet its owner is object 2. Object 9 keeps its own value
    // although /Parent leads to it.
    EXPECT_EQ(two, kid->GetOwner());
    EXPECT_EQ(nine, nine_value->GetOwner());
    EXPECT_EQ(nullptr, nine->GetOwner());
}

TEST(VisitorTest, DirtCleanerEndsOnCyclesAndClearsEveryReachableFlag) {
    TestDoc doc;
    Indirect* page = doc.Add(1, new Dict);
    Indirect* tree = doc.Add(2, new Dict);
    Indirect* contents = doc.Add(3, new Null);
    Indirect* unrelated = doc.Add(4, new Null);
    page->Put(e_Parent, tree);
    page->Put(e_Contents, contents);
    // Closes the cycle: the page names the tree as /Parent and the tree names the page in /Kids.
    tree->PutArray(e_Kids)->PushBack(page);
    for (Indirect* i : {page, tree, contents, unrelated}) i->SetModified(true);

    DirtCleaner cleaner;
    page->Accept(cleaner);
    EXPECT_FALSE(page->IsModified());
    EXPECT_FALSE(tree->IsModified());
    EXPECT_FALSE(contents->IsModified());
    EXPECT_TRUE(unrelated->IsModified());
    EXPECT_EQ(3u, cleaner.GetVisited().size());
}

TEST(VisitorTest, LongReferenceChainsAndDeepNestingDoNotExhaustTheStack) {
    TestDoc doc;
    // 200000 objects each referring to the next, like a long /Next chain.
    constexpr uint32_t kChain = 200000;
    // Built from the last object back, so each dictionary can refer to one that exists; the loop
    // leaves `next` at object 1.
    Indirect* next = doc.Add(kChain, new Dict);
    for (uint32_t n = kChain - 1; n >= 1; --n) {
        auto* d = new Dict;
        d->Put(e_Next, next);
        next = doc.Add(n, d);
        next->SetModified(true);
    }
    DirtCleaner cleaner;
    next->Accept(cleaner);
    EXPECT_EQ(kChain, cleaner.GetVisited().size());
    EXPECT_FALSE(next->IsModified());

    // Direct nesting built by a program, deeper than the parser accepts.
    auto* root = new Array;
    Obj* inner = root;
    for (int i = 0; i < 5000; ++i) inner = inner->PushBackArray();
    inner->PushBackNumber(1);
    Recorder r;
    root->Accept(r);
    // The root and 5000 nested arrays give 5001 brackets, and the number adds one.
    EXPECT_EQ(5002u, r.log.size());
    // Adoption walks the same way.
    Indirect* owner = doc.Add(kChain + 1, root);
    EXPECT_EQ(owner, inner->GetOwner());
}
