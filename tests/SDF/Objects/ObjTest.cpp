/*
 * Checks the rules that the PDF object kinds share through their common Obj interface: what a kind
 * does with an operation it lacks, how equality and hashing relate, and how cloning treats
 * references. A value built alone has no owner. Once its tree is added to a TestDoc as an indirect
 * object, the values inside answer for number, mark, modified flag and document through that
 * owner, so one test looks at the same value before and after the add. The rest covers text
 * conversion and the builder methods of dictionaries and arrays.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <xxhash.h>
#include <functional>
#include <memory>
#include <string>

#include "Common/Matrix2D.h"
#include "Common/UString.h"
#include "SDF/Objects/Array.h"
#include "SDF/Objects/Bool.h"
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

TEST(ObjTest, KindCodesAndSizes) {
    struct Case {
        const char* what;
        std::unique_ptr<Obj> obj;
        Obj::Type type;
        size_t size;
    };
    Case cases[] = {
        {"null", std::make_unique<Null>(), Obj::e_null, 1},
        {"bool", std::make_unique<Bool>(true), Obj::e_bool, 1},
        {"integer", std::make_unique<Number>(1), Obj::e_number, 1},
        {"real", std::make_unique<Number>(1.5), Obj::e_number, 1},
        {"name", std::make_unique<Name>("Foo"), Obj::e_name, 1},
        {"string", std::make_unique<Str>("abc"), Obj::e_string, 3},
        {"dict", std::make_unique<Dict>(), Obj::e_dict, 0},
        {"array", std::make_unique<Array>(8), Obj::e_array, 0},
    };
    // Size is 1 for the simple kinds, the byte count for a string (3 for "abc") and the number of
    // entries for a container. Array(8) still reports 0, so its argument is not an element count.
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.type, c.obj->GetType());
        EXPECT_EQ(c.size, c.obj->Size());
        EXPECT_EQ(c.type == Obj::e_dict || c.type == Obj::e_array, c.obj->IsContainer());
        EXPECT_TRUE(c.obj->IsLoaded());
        EXPECT_FALSE(c.obj->IsIndirect());
        EXPECT_EQ(nullptr, c.obj->GetDoc());
        EXPECT_FALSE(c.obj->IsModified());
        EXPECT_FALSE(c.obj->IsMarked());
        // A direct object resolves to itself, so callers can resolve without asking first whether
        // they hold a reference.
        EXPECT_EQ(c.obj.get(), c.obj->Resolve());
    }
}

TEST(ObjTest, OperationsAKindLacksRaiseTheirName) {
    Number n(1);
    Dict d;
    Array a;
    // Each row picks a receiver that lacks the operation: the number for most accessors, the array
    // for dictionary calls, the dictionary for array and stream calls. The last two rows show that
    // a typed helper such as PutNumber raises under the name of the general operation, here Put.
    struct Case {
        const char* op;
        std::function<void()> call;
    } cases[] = {
        {"GetBool", [&] { n.GetBool(); }},
        {"SetBool", [&] { n.SetBool(true); }},
        {"GetNumber", [&] { d.GetNumber(); }},
        {"SetNumber", [&] { d.SetNumber(1); }},
        {"GetBuffer", [&] { n.GetBuffer(); }},
        {"GetAsPDFText", [&] { n.GetAsPDFText(); }},
        {"SetString", [&] { n.SetString(plx::UString()); }},
        {"SetString", [&] { n.SetString(nullptr, 0); }},
        {"GetName", [&] { n.GetName(); }},
        {"SetName", [&] { n.SetName("A"); }},
        {"GetObjNum", [&] { n.GetObjNum(); }},
        {"GetGenNum", [&] { n.GetGenNum(); }},
        {"GetOffset", [&] { n.GetOffset(); }},
        {"IsFree", [&] { n.IsFree(); }},
        {"DictBegin", [&] { a.DictBegin(); }},
        {"DictEnd", [&] { a.DictEnd(); }},
        {"Find", [&] { a.Find(e_Type); }},
        {"FindObj", [&] { a.FindObj(e_Type); }},
        {"Get", [&] { a.Get(e_Type); }},
        {"Put", [&] { a.Put(e_Type, nullptr); }},
        {"Erase", [&] { a.Erase(e_Type); }},
        {"Erase", [&] { a.Erase(DictIterator()); }},
        {"Replace", [&] { d.Replace(0, nullptr); }},
        {"Replace", [&] { a.Replace(DictIterator(), nullptr); }},
        {"Rename", [&] { a.Rename("A", "B"); }},
        {"Rename", [&] { a.Rename(DictIterator(), "B"); }},
        {"GetAt", [&] { d.GetAt(0); }},
        {"Insert", [&] { d.Insert(0, nullptr); }},
        {"PushBack", [&] { d.PushBack(nullptr); }},
        {"EraseAt", [&] { d.EraseAt(0); }},
        {"IsNewStream", [&] { d.IsNewStream(); }},
        {"GetRawStreamLength", [&] { d.GetRawStreamLength(); }},
        {"GetRawStream", [&] { d.GetRawStream(true); }},
        {"GetDecodedStream", [&] { d.GetDecodedStream(); }},
        {"SetStreamData", [&] { d.SetStreamData(nullptr, 0, nullptr); }},
        {"Put", [&] { n.PutNumber(e_Count, 1); }},
        {"PushBack", [&] { d.PushBackNumber(1); }},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.op);
        EXPECT_RAISES_IN(c.call(), "false",
                         std::string(c.op) + "() can't be invoked on Obj of this type.",
                         "plx::SDF::Obj::IllegalFunctionException");
    }
}

TEST(ObjTest, EqualityFollowsKindsAndValues) {
    // The arrays are filled through the helper that makes a Number for each value, so two arrays
    // from the same list share no element and can be equal only by content.
    auto arr = [](std::initializer_list<double> v) {
        auto* a = new Array;
        for (double x : v) a->PushBackNumber(x);
        return std::unique_ptr<Obj>(a);
    };
    auto dict = [](double count, const char* type) {
        auto* d = new Dict;
        d->PutNumber(e_Count, count);
        d->PutName(e_Type, type);
        return std::unique_ptr<Obj>(d);
    };
    struct Case {
        const char* what;
        std::unique_ptr<Obj> a, b;
        bool equal;
    };
    Case cases[] = {
        {"1 and 1.0", std::make_unique<Number>(1), std::make_unique<Number>(1.0), true},
        {"0 and -0", std::make_unique<Number>(0.0), std::make_unique<Number>(-0.0), true},
        {"NaN", std::make_unique<Number>(NAN), std::make_unique<Number>(NAN), false},
        {"name and string of the same bytes", std::make_unique<Name>("abc"),
         std::make_unique<Str>("abc"), false},
        {"names", std::make_unique<Name>("Type"), std::make_unique<Name>(e_Type), true},
        {"owned names", std::make_unique<Name>("Xy"), std::make_unique<Name>("Xz"), false},
        {"strings", std::make_unique<Str>("a\0b", 3), std::make_unique<Str>("a\0b", 3), true},
        {"strings of other length", std::make_unique<Str>("ab"), std::make_unique<Str>("abc"),
         false},
        {"empty strings", std::make_unique<Str>(""), std::make_unique<Str>(""), true},
        {"bools", std::make_unique<Bool>(true), std::make_unique<Bool>(false), false},
        {"nulls", std::make_unique<Null>(), std::make_unique<Null>(), true},
        {"null and number", std::make_unique<Null>(), std::make_unique<Number>(0), false},
        {"empty arrays", arr({}), arr({}), true},
        {"arrays", arr({1, 2}), arr({1, 2}), true},
        {"arrays of other size", arr({1, 2}), arr({1}), false},
        {"arrays of other content", arr({1, 2}), arr({1, 3}), false},
        {"dicts", dict(3, "Page"), dict(3, "Page"), true},
        {"dicts of other values", dict(3, "Page"), dict(4, "Page"), false},
        {"dict and array", dict(3, "Page"), arr({3}), false},
    };
    // Every pair is compared from both sides, since the two kinds may use different comparison
    // code. Hashes are checked only for equal pairs; unequal objects may well share a hash, as two
    // strings do.
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.equal, c.a->IsEqual(c.b.get()));
        EXPECT_EQ(c.equal, c.b->IsEqual(c.a.get()));
        if (c.equal) {
            EXPECT_EQ(c.a->Hash(), c.b->Hash());
        }
        EXPECT_FALSE(c.a->IsEqual(nullptr));
        // An object equals itself even in the NaN row, where two separate NaN numbers differ. So
        // identity has to be settled before the values are compared.
        EXPECT_TRUE(c.a->IsEqual(c.a.get()));
    }
}

TEST(ObjTest, HashFeedsKindAndContent) {
    // Strings hash by kind only; dictionaries by entries in key order.
    EXPECT_EQ(Str("abc").Hash(), Str("xyz").Hash());
    EXPECT_NE(Name("abc").Hash(), Name("abd").Hash());
    EXPECT_NE(Number(1).Hash(), Number(2).Hash());
    EXPECT_NE(Bool(true).Hash(), Bool(false).Hash());
    EXPECT_NE(Null().Hash(), Number(0).Hash());
    // The same two entries are put in opposite order; equal hashes show that the order of
    // insertion leaves no trace.
    Dict a, b;
    a.PutNumber(e_A, 1);
    a.PutName(e_B, "x");
    b.PutName(e_B, "x");
    b.PutNumber(e_A, 1);
    EXPECT_EQ(a.Hash(), b.Hash());
    Array empty_array;
    Dict empty_dict;
    EXPECT_NE(empty_array.Hash(), empty_dict.Hash());
    // The known digest of the kind code of null as one little-endian word.
    const uint8_t zero[4] = {0, 0, 0, 0};
    EXPECT_EQ(XXH32(zero, 4, 188686784), Null().Hash());
}

TEST(ObjTest, ReferencesCompareByValueAndHashByNumber) {
    TestDoc doc;
    // Two references with different numbers lead to equal names, which separates three questions:
    // same value, same object and same hash.
    Indirect* four = doc.Add(4, new Name("Same"));
    Indirect* five = doc.Add(5, new Name("Same"));
    Name direct("Same");
    EXPECT_TRUE(direct.IsEqual(four));
    EXPECT_TRUE(four->IsEqual(&direct));
    EXPECT_TRUE(four->IsEqual(five));
    EXPECT_FALSE(four->IsIdentical(five));
    EXPECT_FALSE(four->IsIdentical(&direct));
    // A reference and the very object it leads to count as identical from either side, while a
    // separate name with the same text does not.
    EXPECT_TRUE(four->IsIdentical(four->GetObj()));
    EXPECT_TRUE(four->GetObj()->IsIdentical(four));
    EXPECT_FALSE(direct.IsIdentical(four));
    EXPECT_NE(direct.Hash(), four->Hash());
    EXPECT_NE(four->Hash(), five->Hash());

    Array holds_ref, holds_value;
    holds_ref.PushBack(four);
    holds_value.PushBackName("Same");
    // Equal here does not mean the same hash: the reference feeds its number and the direct name
    // its content. Code that looks objects up by hash must not take different hashes as proof of
    // different values.
    EXPECT_TRUE(holds_ref.IsEqual(&holds_value));
    EXPECT_NE(holds_ref.Hash(), holds_value.Hash());
}

TEST(ObjTest, ComparingTwoCyclicStructuresRaisesInsteadOfRecursingForever) {
    TestDoc doc;
    // Two distinct pages, each whose /Parent leads back to it through its own tree.
    Indirect* pages[2];
    // Objects 10 and 11 form the first page and tree, 20 and 21 the second.
    for (uint32_t i = 0; i < 2; ++i) {
        Indirect* page = doc.Add(10 + 10 * i, new Dict);
        Indirect* tree = doc.Add(11 + 10 * i, new Dict);
        page->Put(e_Parent, tree);
        // Closes the circle: page, /Parent, tree, /Kids and back to the page.
        tree->PutArray(e_Kids)->PushBack(page);
        pages[i] = page;
    }
    // Comparing a page with itself returns despite the circle, because identity is settled without
    // going into the entries.
    EXPECT_TRUE(pages[0]->IsEqual(pages[0]));
    // The two pages are different objects with matching content at every level, so no difference
    // ever ends the comparison; only the limit on depth does.
    EXPECT_RAISES_MSG(pages[0]->IsEqual(pages[1]), "Objects are nested too deeply to be compared");
    // The depth count is back to zero: a plain compare still works.
    EXPECT_TRUE(Number(1).IsEqual(std::make_unique<Number>(1).get()));
}

TEST(ObjTest, DirectObjectsAnswerThroughTheirOwner) {
    TestDoc doc;
    auto* dict = new Dict;
    Obj* inner = dict->PutDict(e_Resources);
    // The number sits two levels down in a tree that belongs to no document yet, so it has no
    // object number to give.
    Obj* number = inner->PutNumber(e_Count, 1);
    EXPECT_RAISES_MSG(number->GetObjNum(), "GetObjNum() can't be invoked on Obj of this type.");
    number->SetMark(true); // nothing without an owner
    EXPECT_FALSE(number->IsMarked());

    // Adding the outer dictionary has to reach the values nested in it: the number now reports
    // object 7 and the generation 3 passed here.
    Indirect* seven = doc.Add(7, dict, 3);
    EXPECT_EQ(seven, number->GetOwner());
    EXPECT_EQ(7u, number->GetObjNum());
    EXPECT_EQ(3u, number->GetGenNum());
    EXPECT_FALSE(number->IsFree());
    EXPECT_EQ(doc.GetSDFDoc(), number->GetDoc());
    EXPECT_EQ(&doc, number->GetDocBase());
    // Keys get the owner too.
    EXPECT_EQ(seven, inner->DictBegin().Key()->GetOwner());

    // The mark lands on the owner. Marking alone must not set the modified flag, which is why that
    // is checked before the value changes.
    number->SetMark(true);
    EXPECT_TRUE(seven->IsMarked());
    EXPECT_FALSE(seven->IsModified());
    // Changing a nested value flags the whole indirect object, and the number reads the same flag
    // back through its owner.
    number->SetNumber(2);
    EXPECT_TRUE(seven->IsModified());
    EXPECT_TRUE(number->IsModified());

    // Values put later into the owned tree are adopted at once.
    Obj* arr = inner->PutArray(e_Kids);
    Obj* elem = arr->PushBackNumber(5);
    EXPECT_EQ(7u, elem->GetObjNum());
}

TEST(ObjTest, ClonesAreDeepForDirectValuesAndShareReferences) {
    TestDoc doc;
    Indirect* three = doc.Add(3, new Dict);
    auto* dict = new Dict;
    dict->Put(e_Parent, three);
    dict->PutArray(e_Kids)->PushBackNumber(1);
    doc.Add(1, dict);

    // The source belongs to object 1, but the copy starts without an owner at every level, ready
    // to be put elsewhere.
    std::unique_ptr<Obj> copy(dict->Clone());
    EXPECT_EQ(nullptr, copy->GetOwner());
    // The reference is carried over as the same pointer: copying the object behind it would split
    // one document object into two.
    EXPECT_EQ(three, copy->FindObj(e_Parent));
    Obj* kids = copy->FindObj(e_Kids);
    EXPECT_NE(dict->FindObj(e_Kids), kids);
    EXPECT_EQ(nullptr, kids->GetOwner());
    EXPECT_EQ(nullptr, kids->GetAt(0)->GetOwner());
    EXPECT_TRUE(copy->IsEqual(dict));
    // Cloning a reference returns the reference itself, so a caller must not treat the result as a
    // new object and delete it.
    EXPECT_EQ(three, three->Clone());
}

TEST(ObjTest, StringsConvertToAndFromPDFText) {
    Str s("");
    // An empty string has a null buffer, so callers must go by Size before they read from it.
    EXPECT_EQ(nullptr, s.GetBuffer());
    EXPECT_EQ(0u, s.Size());
    EXPECT_EQ(plx::UString(), s.GetAsPDFText());

    // These characters all fit the one-byte encoding, so four characters take four bytes, with
    // 0xE9 for the accented letter.
    s.SetString(plx::UString(u"étés"));
    ASSERT_EQ(4u, s.Size());
    EXPECT_EQ(0xE9, s.GetBuffer()[0]);
    EXPECT_EQ(plx::UString(u"étés"), s.GetAsPDFText());

    // Omega has no one-byte code, so the whole text switches to UTF-16: the mark FE FF, then two
    // big-endian bytes per character, 2 + 2 * 2 = 6 bytes in all.
    s.SetString(plx::UString(u"Ωx"));
    ASSERT_EQ(6u, s.Size());
    const uint8_t expected[] = {0xFE, 0xFF, 0x03, 0xA9, 0x00, 'x'};
    EXPECT_EQ(0, std::memcmp(expected, s.GetBuffer(), 6));
    EXPECT_EQ(plx::UString(u"Ωx"), s.GetAsPDFText());

    s.SetString(plx::UString());
    EXPECT_EQ(0u, s.Size());
}

TEST(ObjTest, BuildersPutRectanglesAndMatricesInOrder) {
    TestDoc doc;
    auto* dict = new Dict;
    doc.Add(2, dict);
    Obj* rect = dict->PutRect(e_MediaBox, 0, 1, 612, 792);
    Obj* mtx = dict->PutMatrix(e_Matrix, plx::Common::Matrix2D(1, 2, 3, 4, 5, 6));
    ASSERT_EQ(4u, rect->Size());
    EXPECT_EQ(792, rect->GetAt(3)->GetNumber());
    // The dictionary was added to the document before the rectangle was put, so even the elements
    // of the new array must report its object number 2.
    EXPECT_EQ(2u, rect->GetAt(0)->GetObjNum());
    ASSERT_EQ(6u, mtx->Size());
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(double(i + 1), mtx->GetAt(i)->GetNumber());
    EXPECT_STREQ("Page", dict->PutName(e_Type, e_Page)->GetName());
    EXPECT_TRUE(dict->PutBool(e_Open, true)->GetBool());
    EXPECT_TRUE(dict->PutDict("Custom")->IsDict());
    EXPECT_TRUE(dict->PutArray("List")->IsArray());
    // The list was put under a custom text key and is found again with a Name of the same text.
    Obj* list = dict->FindObj(Name("List"));
    list->PushBackName("B");
    // Inserting moves later elements back: "B" alone becomes A B, and the number at index 1 then
    // gives A 9 B.
    list->InsertName(0, "A");
    list->InsertNumber(1, 9);
    // Index 7 is past the end of three elements, and the new array is simply appended as the
    // fourth.
    list->InsertArray(7);
    list->PushBackDict();
    EXPECT_EQ("[/A 9 /B [] <<>>]", plx::test::WriteToString(*list));
}
