/*
 * Tests key lookup in trees whose leaves hold alternating keys and values and whose inner nodes
 * list children under Kids. A search walks the children in order, skips branches whose Limits
 * exclude the key, and records its path in the iterator, which then gives access to the value.
 * Most tests go through NumberTree; others call FindImpl directly with a visited set, which lets
 * them search without a key or with string keys. The remaining cases cover cycles, excessive
 * depth, malformed leaves and the key ordering that the search relies on.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "SDF/Objects/Array.h"
#include "SDF/Objects/Dict.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/NTreeNode.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Null.h"
#include "SDF/Objects/Number.h"
#include "SDF/Objects/NumberTree.h"
#include "SDF/Objects/Str.h"
#include "Support/Raises.h"
#include "Support/TestDoc.h"

using namespace plx::SDF;
using plx::test::TestDoc;

namespace {

// A leaf /Nums [k0 (v0) k1 (v1) ...], with /Limits when `lo` <= `hi`.
Dict* Leaf(std::initializer_list<std::pair<double, const char*>> pairs, double lo = 1,
           double hi = 0) {
    // The caller takes ownership, either through a unique_ptr or by handing the dictionary to a
    // document. The default bounds 1 and 0 fail the lo <= hi test, so no Limits array is written.
    auto* d = new Dict;
    Obj* nums = d->PutArray(e_Nums);
    for (auto& [k, v] : pairs) {
        nums->PushBackNumber(k);
        // A null text pointer stands for a Null object, which lets a test store a key without a
        // usable value.
        nums->PushBack(v ? static_cast<Obj*>(new Str(v)) : new Null);
    }
    if (lo <= hi) {
        Obj* limits = d->PutArray(e_Limits);
        limits->PushBackNumber(lo);
        limits->PushBackNumber(hi);
    }
    return d;
}

std::string Text(const NTreeNode& it) {
    Obj* v = it.Value();
    // The length comes from Size(), so the text doesn't depend on a terminating zero.
    return std::string(reinterpret_cast<const char*>(v->GetBuffer()), v->Size());
}

} // namespace

TEST(NTreeNodeTest, NumberTreeLeafLookups) {
    std::unique_ptr<Dict> root(Leaf({{1, "a"}, {5, "b"}, {7, nullptr}}));
    NumberTree tree(root.get());
    NTreeNode five = tree.GetIterator(5);
    ASSERT_FALSE(five == tree.End());
    EXPECT_EQ("b", Text(five));
    EXPECT_EQ("a", Text(tree.GetIterator(1)));
    // 3 lies between the stored keys 1 and 5; a lookup needs an exact match and doesn't settle for
    // a neighbour.
    EXPECT_TRUE(tree.GetIterator(3) == tree.End());
    // A key whose value is null counts as absent.
    EXPECT_TRUE(tree.GetIterator(7) == tree.End());
    EXPECT_TRUE(NumberTree(nullptr).GetIterator(1) == tree.End());
}

TEST(NTreeNodeTest, KidsAreSearchedInOrderAndLimitsPruneBranches) {
    TestDoc doc;
    Indirect* low = doc.Add(2, Leaf({{1, "one"}, {2, "two"}}, 1, 2));
    Indirect* high = doc.Add(3, Leaf({{5, "five-high"}}, 10, 20));
    // Has no Limits, so this leaf can't be pruned and is searched whenever the walk reaches it.
    Indirect* mid = doc.Add(4, Leaf({{5, "five"}, {12, "twelve"}}));
    auto* root = new Dict;
    Obj* kids = root->PutArray(e_Kids);
    for (Indirect* k : {low, high, mid}) kids->PushBack(k);
    doc.Add(1, root);
    NumberTree tree(root);

    // /Limits [10 20] skips the leaf that holds 5 under false pretences.
    NTreeNode five = tree.GetIterator(5);
    EXPECT_EQ("five", Text(five));
    // 12 lies within the second leaf's limits of 10 to 20 but isn't stored there, so the search
    // has to go on to the third leaf.
    EXPECT_EQ("twelve", Text(tree.GetIterator(12)));
    EXPECT_EQ("two", Text(tree.GetIterator(2)));
    EXPECT_TRUE(tree.GetIterator(30) == tree.End());

    // Same path, same iterator; another key, another one.
    EXPECT_TRUE(five == tree.GetIterator(5));
    EXPECT_FALSE(five == tree.GetIterator(12));
    EXPECT_TRUE(NTreeNode() == NTreeNode("Nums"));

    // Without a key the first pair of the first leaf is found.
    NTreeNode first("Nums");
    std::set<const Obj*> visited;
    ASSERT_NE(nullptr, first.FindImpl(visited, root, nullptr));
    EXPECT_EQ("one", Text(first));
}

TEST(NTreeNodeTest, ANullValueInAnEarlierLeafLeavesAConsistentPath) {
    TestDoc doc;
    // The key matches here but its value is null, so the search must drop this leaf from the path
    // before it tries the next one.
    Indirect* a = doc.Add(2, Leaf({{5, nullptr}}));
    Indirect* b = doc.Add(3, Leaf({{5, "later"}}));
    auto* root = new Dict;
    Obj* kids = root->PutArray(e_Kids);
    kids->PushBack(a);
    kids->PushBack(b);
    doc.Add(1, root);
    NTreeNode it = NumberTree(root).GetIterator(5);
    EXPECT_EQ("later", Text(it));
    // The path is kid 1, then pair 0 of its leaf: nothing of the null leaf is left.
    EXPECT_EQ(2u, it.Depth());
}

TEST(NTreeNodeTest, CyclesEndAndDepthIsBounded) {
    TestDoc doc;
    Indirect* top = doc.Add(1, new Dict);
    Indirect* child = doc.Add(2, new Dict);
    // The two nodes are each other's child. The search has to notice a node it has already visited
    // and report the key as not found.
    top->PutArray(e_Kids)->PushBack(child);
    child->PutArray(e_Kids)->PushBack(top);
    EXPECT_TRUE(NumberTree(top).GetIterator(1) == NumberTree(top).End());

    // A chain of distinct nodes deeper than any real tree raises instead of recursing.
    Indirect* node = doc.Add(1000, Leaf({{1, "deep"}}));
    // Wraps the leaf in 900 parents, from 999 down to 100. Every node is different, so cycle
    // detection can't stop the descent and only the depth limit does.
    for (uint32_t n = 999; n >= 100; --n) {
        auto* d = new Dict;
        d->PutArray(e_Kids)->PushBack(node);
        node = doc.Add(n, d);
    }
    EXPECT_RAISES_IN(NumberTree(node).GetIterator(1), "m_arr.size() < kMaxDepth",
                     "The name tree is nested too deeply", "plx::SDF::NTreeNode::FindImpl");
}

TEST(NTreeNodeTest, MalformedTreesAndIteratorsRaise) {
    auto odd = std::make_unique<Dict>();
    Obj* nums = odd->PutArray(e_Nums);
    // Three elements leave the last key without a value. The lookup raises even though key 1 sits
    // in the first, complete pair.
    for (double v : {1, 2, 3}) nums->PushBackNumber(v);
    EXPECT_RAISES_IN(NumberTree(odd.get()).GetIterator(1), "(sz%2)== 0",
                     "The size of Names array in the NameTree is not an even number",
                     "plx::SDF::NTreeNode::FindImpl");

    // String keys against a number key raise the object model's type error.
    auto names = std::make_unique<Dict>();
    Obj* arr = names->PutArray(e_Nums);
    arr->PushBack(new Str("k"));
    arr->PushBack(new Str("v"));
    EXPECT_RAISES_MSG(NumberTree(names.get()).GetIterator(1),
                      "GetBuffer() can't be invoked on Obj of this type.");

    // A default iterator has no path, so Value() raises instead of returning null.
    EXPECT_RAISES_IN(NTreeNode().Value(),
                     "!m_pos.empty() && !m_names.empty() && !m_arr.empty() && m_pos.size() == "
                     "m_names.size() && m_pos.size() == m_arr.size()",
                     "Dereferencing NULL NameTreeIterator", "plx::SDF::NTreeNode::Value");
}

TEST(NTreeNodeTest, KeysCompareAsNumbersOrByteStrings) {
    struct Case {
        const char* what;
        std::unique_ptr<Obj> a, b;
        int sign;
    };
    // Byte strings compare as unsigned: 0xE9 is 233 and "z" is 122, so the first sorts later,
    // whereas signed bytes would reverse them. When one string is a prefix of the other, the
    // shorter sorts first.
    Case cases[] = {
        {"numbers", std::make_unique<Number>(1), std::make_unique<Number>(2), -1},
        {"equal numbers", std::make_unique<Number>(2), std::make_unique<Number>(2.0), 0},
        {"empty strings", std::make_unique<Str>(""), std::make_unique<Str>(""), 0},
        {"empty first", std::make_unique<Str>(""), std::make_unique<Str>("a"), -1},
        {"empty second", std::make_unique<Str>("a"), std::make_unique<Str>(""), 1},
        {"prefix", std::make_unique<Str>("ab"), std::make_unique<Str>("abc"), -1},
        {"unsigned bytes", std::make_unique<Str>("\xE9"), std::make_unique<Str>("z"), 1},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        int r = NTreeNode::CompareKeys(c.a.get(), c.b.get());
        // Reduces the result to -1, 0 or 1, because only its sign matters; a result of 5, for
        // example, becomes 1 - 0 = 1.
        EXPECT_EQ(c.sign, (r > 0) - (r < 0));
    }
}

TEST(NTreeNodeTest, NameTreeLeavesMatchStringKeysByBytes) {
    TestDoc doc;
    auto* leaf = new Dict;
    Obj* names = leaf->PutArray(e_Names);
    // "Chapter1" is a prefix of "Chapter10", so a match has to cover the whole key. Each value
    // repeats its key to show which pair was found.
    for (const char* k : {"Chapter1", "Chapter10", "Intro"}) {
        names->PushBack(new Str(k));
        names->PushBackName(k);
    }
    // The limits are the first and last keys in byte order. "Chapter", "Zebra" and the empty key
    // all fall outside them.
    Obj* limits = leaf->PutArray(e_Limits);
    limits->PushBack(new Str("Chapter1"));
    limits->PushBack(new Str("Intro"));
    auto* root = new Dict;
    root->PutArray(e_Kids)->PushBack(doc.Add(2, leaf));
    doc.Add(1, root);

    struct Case {
        const char* key;
        const char* found; // null: not found
    } cases[] = {
        {"Chapter10", "Chapter10"}, {"Chapter1", "Chapter1"}, {"Intro", "Intro"},
        {"Chapter", nullptr},       {"Zebra", nullptr},       {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        NTreeNode it;
        // Starts empty for each case, since nodes remembered from an earlier search would count as
        // already visited.
        std::set<const Obj*> visited;
        Str key(c.key);
        Obj* value = it.FindImpl(visited, root, &key);
        if (c.found) {
            ASSERT_NE(nullptr, value);
            EXPECT_STREQ(c.found, it.Value()->GetName());
            // One level is the child's position in Kids, the other the pair's position in the
            // leaf.
            EXPECT_EQ(2u, it.Depth());
        } else {
            EXPECT_EQ(nullptr, value);
        }
    }
}
