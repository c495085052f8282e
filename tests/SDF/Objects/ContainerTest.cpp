/*
 * Checks arrays and dictionaries: positions at and past the edges, the order of keys, who owns a
 * value after a call succeeds or fails, and which references a container accepts. A container
 * takes over the direct values put into it and deletes them, while an indirect object is referred
 * to and stays with its document. Containers inside a document also pass their owner on to what is
 * put into them, so several tests compare a free-standing container with an attached one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SDF/Objects/Array.h"
#include "SDF/Objects/Dict.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Null.h"
#include "SDF/Objects/Number.h"
#include "SDF/Objects/Str.h"
#include "Support/Raises.h"
#include "Support/TestDoc.h"

using namespace plx::SDF;
using plx::test::TestDoc;

namespace {

// Collects the keys in the order of iteration, so a comparison with the result tests the order as
// well as the contents.
std::vector<std::string> Keys(const Obj& dict) {
    std::vector<std::string> keys;
    for (DictIterator it = dict.DictBegin(); it != dict.DictEnd(); ++it)
        keys.push_back(it.Key()->GetName());
    return keys;
}

} // namespace

TEST(ContainerTest, ArrayInsertEraseAndReplaceAtTheEdges) {
    Array a;
    for (double v : {1, 2, 3}) a.PushBackNumber(v);
    // The position comes first and the value second: 4 is asked for at position 7 of three
    // elements and lands at index 3.
    a.InsertNumber(7, 4); // past the end: appends
    EXPECT_EQ(4, a.GetAt(3)->GetNumber());
    a.EraseAt(4); // past the end: nothing
    EXPECT_EQ(4u, a.Size());
    a.PushFront(new Number(0));
    EXPECT_EQ(0, a.GetAt(0)->GetNumber());
    // After the insertion at the front there are five elements, 0 to 4, so 5 is the first index
    // that raises. Reading and replacing raise there, while inserting and erasing past the end are
    // tolerated.
    EXPECT_RAISES_IN(a.GetAt(5), "index<size()", "Array::GetAt - Index is out of range",
                     "plx::SDF::Array::GetAt");

    auto* late = new Number(9);
    EXPECT_RAISES_IN(a.Replace(5, late), "pos < size()", "Array::Replace: Index is out of range",
                     "plx::SDF::Array::Replace");
    // A Replace that raises has not taken the new value, so it still belongs to the caller.
    delete late;
    a.Replace(1, new Str("x"));
    EXPECT_TRUE(a.GetAt(1)->IsString());
    Obj* same = a.GetAt(2);
    // The old element is normally deleted when it is replaced; doing so here would leave the array
    // with a deleted value.
    a.Replace(2, same); // replacing an element by itself keeps it alive
    EXPECT_EQ(same, a.GetAt(2));
    a.EraseAt(0);
    EXPECT_EQ(4u, a.Size());
    EXPECT_RAISES(a.PushBack(nullptr), "obj", "Obj can't be NULL (0)");
}

TEST(ContainerTest, ReferencesMustComeFromTheContainersDocument) {
    TestDoc doc_a, doc_b;
    Indirect* owner = doc_a.Add(1, new Array);
    Indirect* foreign = doc_b.Add(1, new Null);
    EXPECT_RAISES(owner->PushBack(foreign), "this_doc == obj->GetDoc()",
                  "Objects cannot belong to different documents");
    EXPECT_RAISES(owner->Insert(0, foreign), "this_doc == obj->GetDoc()",
                  "Objects cannot belong to different documents");
    Indirect* dict = doc_a.Add(2, new Dict);
    EXPECT_RAISES(dict->Put(e_A, foreign), "this_doc == obj->GetDoc()",
                  "Objects cannot belong to different documents");
    DictIterator pos = dict->Put(e_A, new Null);
    // The position is that of an existing entry, so the refusal comes from the check of the
    // document and not from a missing key.
    EXPECT_RAISES(dict->Replace(pos, foreign), "this_doc == obj->GetDoc()",
                  "Objects can't belong to different documents");
    EXPECT_RAISES(dict->Put(e_A, nullptr), "obj", "The value can't be NULL (0)");
    // A refused value must not have been stored before the check raised.
    EXPECT_EQ(0u, owner->Size());

    // A free-standing container takes any reference.
    Array loose;
    loose.PushBack(foreign);
    EXPECT_EQ(foreign, loose.GetAt(0));
}

TEST(ContainerTest, DictionaryKeysStayInByteOrder) {
    Dict d;
    // /A is put again in every round, which must replace its value and not add another key. The
    // byte 0xE9 comes last because bytes are compared as unsigned; as a signed char it would come
    // first.
    for (const char* k : {"Type", "AA", "Length", "A", "B", "a", "\xE9", "Z"})
        d.PutNumber(e_A, 0), d.Put(Name(k), new Number(1));
    EXPECT_EQ((std::vector<std::string>{"A", "AA", "B", "Length", "Type", "Z", "a", "\xE9"}),
              Keys(d));
}

TEST(ContainerTest, NullValuesAndFreeReferencesCountAsAbsentForFind) {
    TestDoc doc;
    Indirect* free_ref = doc.AddFree(6);
    Indirect* head = doc.Add(0, new Dict); // object 0 stands for the trailer
    // Marked as free like the real object 0, yet it must still be found, since the trailer is
    // reached through it. An ordinary free entry such as 6 counts as absent.
    head->SetEntryType(Indirect::e_free);
    Dict d;
    d.Put(e_A, new Null);
    d.Put(e_B, free_ref);
    d.Put(e_C, head);
    d.PutNumber(e_D, 1);

    EXPECT_EQ(d.DictEnd(), d.Find(e_A));
    EXPECT_EQ(nullptr, d.FindObj(e_A));
    EXPECT_TRUE(d.Get(e_A).Value()->IsNull());
    EXPECT_EQ(d.DictEnd(), d.Find(e_B));
    EXPECT_EQ(head, d.FindObj(e_C));
    // Size counts what is stored, nulls included, so it can be larger than the number of keys that
    // Find would report.
    EXPECT_EQ(4u, d.Size());
    // A missing key raises from Get and gives the end position from Find; use Find where the key
    // is optional.
    EXPECT_RAISES_IN(d.Get(e_Type), "false", "The dictionary does not contain required key: Type",
                     "plx::SDF::Dict::Get");
    EXPECT_EQ(d.DictEnd(), d.Find(e_Type));
}

TEST(ContainerTest, PutReplacesDeletesAndSkipsTheSameValue) {
    TestDoc doc;
    auto* dict = new Dict;
    Indirect* owner = doc.Add(5, dict);
    auto* value = new Number(1);
    owner->Put(e_A, value);
    // Clears the mark left by the first Put, so that the next check sees the effect of the second
    // one alone.
    owner->SetModified(false);
    // Handing in the pointer that is already stored must not delete it either, as happens to an
    // old value that is replaced by another.
    owner->Put(e_A, value); // the same value again: nothing marked
    EXPECT_FALSE(owner->IsModified());
    EXPECT_EQ(1u, dict->Size());
    // Another value deletes the old one (ASan would report a leak or double free).
    owner->PutNumber(e_A, 2);
    EXPECT_TRUE(owner->IsModified());
    EXPECT_EQ(2, dict->FindObj(e_A)->GetNumber());
    // A key taken from the entry being replaced is safe to pass.
    dict->Put(*dict->DictBegin().Key(), new Number(3));
    EXPECT_EQ(3, dict->FindObj(e_A)->GetNumber());
}

TEST(ContainerTest, PositionsSurviveOtherInsertionsAndErasures) {
    Dict d;
    d.PutNumber(e_M, 1);
    DictIterator m = d.Find(e_M);
    // Adds keys before and after /M, so its entry changes its place in the order while the
    // position is held.
    for (const char* k : {"A", "B", "C", "Z"}) d.Put(Name(k), new Number(0));
    EXPECT_EQ(1, m.Value()->GetNumber());
    EXPECT_STREQ("M", m.Key()->GetName());
    d.Erase(Name("A"));
    EXPECT_EQ(1, m.Value()->GetNumber());
    // The step goes by the order at this moment: /Z, added after the position was taken, is next.
    ++m;
    EXPECT_STREQ("Z", m.Key()->GetName());
    ++m;
    EXPECT_EQ(d.DictEnd(), m);
    EXPECT_RAISES_MSG(m.Value(), "The end position of a dictionary has no value");

    DictIterator b = d.Find(Name("B"));
    // The position still knows its entry, so using it after the erasure raises instead of reading
    // a deleted value.
    d.Erase(b);
    EXPECT_RAISES_MSG(b.Value(), "The dictionary entry of this position was erased");
    d.Erase(Name("Nope")); // absent: nothing
    EXPECT_EQ((std::vector<std::string>{"C", "M", "Z"}), Keys(d));
}

TEST(ContainerTest, RenameMovesTheValueUnlessTheNewKeyExists) {
    Dict d;
    d.PutNumber(e_A, 1);
    d.PutNumber(e_B, 2);
    // Renaming onto a key that exists would lose a value, so nothing changes and the end position
    // reports the refusal. A missing old key is reported in the same way.
    EXPECT_EQ(d.DictEnd(), d.Rename("A", "B"));
    EXPECT_EQ(2u, d.Size());
    EXPECT_EQ(1, d.FindObj(e_A)->GetNumber());

    DictIterator moved = d.Rename("A", "Q");
    EXPECT_STREQ("Q", moved.Key()->GetName());
    EXPECT_EQ(1, moved.Value()->GetNumber());
    // The renamed entry moves to the place its new key has in the order.
    EXPECT_EQ((std::vector<std::string>{"B", "Q"}), Keys(d));
    EXPECT_EQ(d.DictEnd(), d.Rename("Missing", "X"));
    d.Replace(d.Find(e_B), new Str("b"));
    EXPECT_TRUE(d.FindObj(e_B)->IsString());
}

TEST(ContainerTest, PuttingIntoAnOwnedContainerAdoptsEverythingDirect) {
    TestDoc doc;
    Indirect* nine = doc.Add(9, new Dict);
    nine->PutNumber(e_Count, 1);
    Indirect* five = doc.Add(5, new Dict);

    // The tree is built before it has any owner, so the owner must be set throughout when it is
    // put into object 5, down to the number inside the nested array.
    auto* tree = new Dict;
    Obj* kids = tree->PutArray(e_Kids);
    Obj* deep = kids->PushBackDict()->PutArray(e_Rect);
    Obj* n = deep->PushBackNumber(4);
    tree->Put(e_Parent, nine);
    five->Put(e_Resources, tree);

    // Keys are objects too and get the same owner; this one is /Kids, the first in byte order.
    Obj* key = tree->DictBegin().Key();
    for (Obj* o : std::vector<Obj*>{tree, kids, deep, n, key}) {
        EXPECT_EQ(5u, o->GetObjNum());
        EXPECT_EQ(five, o->GetOwner());
    }
    // The reference keeps its own identity and so does its value.
    EXPECT_EQ(nullptr, nine->GetOwner());
    // Had the adoption followed the reference to /Parent, this value would now claim to belong to
    // object 5.
    EXPECT_EQ(nine, nine->FindObj(e_Count)->GetOwner());
}

TEST(ContainerTest, ReadersInsertOnlyAbsentKeys) {
    Dict d;
    EXPECT_TRUE(d.TryInsert(new Name("K"), new Number(2)));
    auto* key = new Name("K");
    auto* value = new Number(1);
    // When the key exists, neither pointer is taken, so the caller has to delete both; after a
    // successful insertion they belong to the dictionary. The value already stored wins.
    EXPECT_FALSE(d.TryInsert(key, value));
    delete key;
    delete value;
    EXPECT_EQ(2, d.FindObj(Name("K"))->GetNumber());
}
