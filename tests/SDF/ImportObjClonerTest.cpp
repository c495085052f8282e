/*
 * Checks that importing an object into another document copies everything reachable from it once
 * and leaves references pointing into the target. The sources are built by hand in test documents,
 * with chosen object numbers, cycles and shared values, and the copies are then walked from the
 * object that the import returns. Streams get a test of their own, because their bytes lie in a
 * file and may be encrypted there, while the copy has to stand without either.
 */
#include "SDF/ImportObjCloner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Filters/CryptoFilter.h"
#include "Filters/FlateEncode.h"
#include "SDF/Objects/Array.h"
#include "SDF/Objects/Dict.h"
#include "SDF/Objects/FileStream.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Number.h"
#include "SDF/StreamFixture.h"
#include "Support/DecodeAll.h"
#include "Support/Raises.h"
#include "Support/TestDoc.h"

using namespace plx::SDF;
using plx::test::AddFileStream;
using plx::test::ReadAllText;
using plx::test::StreamFile;
using plx::test::TestDoc;

namespace {

// Each call starts a copy of its own, so copies are shared within one import and not between two.
Indirect* Import(TestDoc& target, Obj* obj) {
    return ImportObjClonerSet::ImportObj(target, obj);
}

// False asks for the bytes as stored, without decryption, so the comparison shows what the copy
// really holds.
std::string RawText(const Obj& stream) {
    auto filter = stream.GetRawStream(false);
    return ReadAllText(*filter);
}

} // namespace

TEST(ImportObjClonerTest, ValuesWithoutReferencesAreClonedIntoANewObject) {
    TestDoc source, target;
    // The number lives on the stack, so the import must clone it; a target that adopted the
    // pointer would later delete memory it does not own.
    Number loose(42);
    Indirect* copy = Import(target, &loose);
    EXPECT_EQ(42, copy->GetNumber());
    // Resolve(false) reaches the value behind the indirect object, which must not be the original.
    EXPECT_NE(&loose, copy->Resolve(false));

    Indirect* name = source.Add(7, new Name("Shared"));
    Indirect* name_copy = Import(target, name);
    EXPECT_STREQ("Shared", name_copy->GetName());
    EXPECT_NE(name, name_copy);

    // A free-standing array is cloned as it is: references in it are not followed.
    Array loose_array;
    loose_array.PushBackNumber(1);
    EXPECT_EQ(1u, Import(target, &loose_array)->Size());

    EXPECT_RAISES_IN(Import(target, nullptr), "obj != NULL", "A NULL pointer can't be imported",
                     "plx::SDF::ImportObjClonerSet::ImportObj");
}

TEST(ImportObjClonerTest, CyclicAndSharedReferencesAreCopiedOnce) {
    TestDoc source, target;
    Indirect* parent = source.Add(1, new Dict());
    Indirect* page = source.Add(2, new Dict());
    Indirect* font = source.Add(3, new Dict());
    font->PutName(e_Type, "Font");
    // The parent lists the page and the page names its parent, so following references without
    // remembering the copies would never end.
    parent->PutArray(e_Kids)->PushBack(page);
    page->Put(e_Parent, parent);
    // The resources are a direct dictionary inside the page: they are copied as part of it and
    // take no object number.
    Obj* resources = page->PutDict(e_Resources);
    resources->Put(Name("F1"), font);
    resources->Put(Name("F2"), font);

    Indirect* page_copy = Import(target, page);
    ASSERT_NE(page, page_copy);
    Obj* parent_copy = page_copy->FindObj(e_Parent);
    ASSERT_TRUE(parent_copy && parent_copy->IsIndirect());
    EXPECT_NE(parent, parent_copy);
    // The way round the cycle has to end at the very object that was returned, not at a second
    // copy of the page.
    EXPECT_EQ(page_copy, parent_copy->FindObj(e_Kids)->GetAt(0));
    Obj* res_copy = page_copy->FindObj(e_Resources);
    EXPECT_EQ(res_copy->FindObj(Name("F1")), res_copy->FindObj(Name("F2")));
    EXPECT_STREQ("Font", res_copy->FindObj(Name("F1"))->FindObj(e_Type)->GetName());
    // Exactly three objects were made.
    EXPECT_EQ(4u, target.AddObj(nullptr)->GetObjNum());

    // A second import of the same page makes a new set of objects, parent included; nothing is
    // remembered from the first call.
    Indirect* second = Import(target, page);
    EXPECT_NE(page_copy, second);
    EXPECT_NE(parent_copy, second->FindObj(e_Parent));
}

TEST(ImportObjClonerTest, DirectContainerOfADocumentGetsAnObjectOfItsOwn) {
    TestDoc source, target;
    Indirect* other = source.Add(5, new Dict());
    other->PutNumber(e_Count, 3);
    Indirect* holder = source.Add(1, new Dict());
    // This dictionary has no number of its own but belongs to object 1 of a document. The import
    // makes it an indirect object in the target and, unlike for a free-standing container, follows
    // its references, so the font comes along as an object of the target.
    Obj* inner = holder->PutDict(e_Resources);
    inner->Put(e_Font, other);
    Indirect* copy = Import(target, inner);
    EXPECT_TRUE(copy->IsDict());
    EXPECT_EQ(3, copy->FindObj(e_Font)->FindObj(e_Count)->GetNumber());
    EXPECT_EQ(copy->FindObj(e_Font)->GetDocBase(), &target);
}

// The copy keeps the key and gives it an indirect null, so a reference to a freed entry neither
// raises nor brings the freed object back.
TEST(ImportObjClonerTest, ReferenceToAFreeObjectBecomesNull) {
    TestDoc source, target;
    Indirect* free_entry = source.AddFree(4);
    Indirect* holder = source.Add(1, new Dict());
    holder->Put(e_Next, free_entry);
    Indirect* copy = Import(target, holder);
    const DictIterator next = copy->Find(e_Next);
    EXPECT_TRUE(next.IsEnd()); // a reference to Null is not found...
    // Get returns the entry as stored, where Find treats a null as absent, so this is the way to
    // see that the key was copied.
    Obj* raw = copy->Resolve(false)->Get(e_Next).Value();
    EXPECT_TRUE(raw->IsIndirect());
    EXPECT_TRUE(raw->IsNull()); // ...but it is there
}

TEST(ImportObjClonerTest, StreamsKeepTheirEncodedBytesAndDictionary) {
    const std::string text = "stream contents to import";
    const std::string flate = std::string(plx::test::AsText(plx::test::EncodeAll(
        [](auto sink) { return std::make_unique<plx::Filters::FlateEncode>(std::move(sink)); },
        text)));
    // Both runs expect the same copy: the target must end up with the plain encoded bytes whether
    // or not the source had them encrypted.
    for (bool encrypted : {false, true}) {
        SCOPED_TRACE(encrypted ? "encrypted source" : "plain source");
        TestDoc source, target;
        source.m_rc4_streams = encrypted;
        std::string stored = flate;
        // RC4 undoes itself when applied twice with the same key, so running the decrypting filter
        // over plain bytes yields the encrypted ones. The length does not change.
        if (encrypted)
            stored = plx::test::DecodeAllString(
                [](auto src) {
                    return std::make_unique<plx::Filters::CryptoFilter>(std::move(src),
                                                                        TestDoc::kKey, 5);
                },
                flate);
        StreamFile file;
        const uint64_t at = file.Append(1, stored);
        source.SetFile(file.Text());
        Indirect* stm = AddFileStream(source, 1, at);
        // The length is an object of its own here, as writers often do when they learn the size
        // after the data.
        Indirect* length = source.Add(9, new Number(double(stored.size())));
        stm->Put(e_Length, length);
        stm->PutName(e_Filter, "FlateDecode");
        stm->PutDict(e_DecodeParms)->PutNumber(e_Predictor, 1);
        Indirect* owner = source.Add(2, new Dict());
        // The stream and its owner refer to each other, so the cycle passes through the dictionary
        // of a stream.
        owner->Put(e_Contents, stm);
        stm->Put(e_Parent, owner);

        // The value itself is passed, not its indirect object; the import must still recognise it
        // as object 1, or the cycle would lead to a second copy.
        Indirect* copy = Import(target, stm->Resolve());
        ASSERT_TRUE(copy->IsStream());
        EXPECT_TRUE(copy->IsNewStream());
        EXPECT_STREQ("FlateDecode", copy->FindObj(e_Filter)->GetName());
        EXPECT_EQ(1, copy->FindObj(e_DecodeParms)->FindObj(e_Predictor)->GetNumber());
        // The copy states its length directly, from the bytes it has stored, so no separate number
        // object is carried over.
        const Obj* new_length = copy->Resolve(false)->Get(e_Length).Value();
        EXPECT_FALSE(new_length->IsIndirect());
        EXPECT_EQ(double(flate.size()), new_length->GetNumber());
        // Decrypted but not decoded: the bytes equal the Flate data, which still matches the
        // copied /Filter entry.
        EXPECT_EQ(flate, RawText(*copy));
        auto decoded = copy->GetDecodedStream();
        EXPECT_EQ(text, ReadAllText(*decoded));
        EXPECT_EQ(copy, copy->FindObj(e_Parent)->FindObj(e_Contents));
    }
}
