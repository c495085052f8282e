/*
 * Checks the exact text that SDF objects produce when written out: scalars, names, strings,
 * arrays, dictionaries, references and cross-reference lines. The tests build objects in memory,
 * pass them to WriteToString and compare the result byte for byte, so even a changed space fails.
 * Objects that depend on document settings or object numbers are first added to a TestDoc, while
 * the rest are written standing alone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SDF/Objects/Array.h"
#include "SDF/Objects/Bool.h"
#include "SDF/Objects/Dict.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Null.h"
#include "SDF/Objects/Number.h"
#include "SDF/Objects/Str.h"
#include "Support/TestDoc.h"

using namespace plx::SDF;
using plx::test::TestDoc;
using plx::test::WriteToString;

namespace {

// Builds the string byte by byte, so values above 127 and embedded zeros can be listed as plain
// integers. A zero survives in the std::string but would end it for a caller that passes c_str().
std::string ByteString(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s.push_back(static_cast<char>(b));
    return s;
}

} // namespace

TEST(ObjWriteTest, ScalarsAndNames) {
    struct Case {
        const char* what;
        std::unique_ptr<Obj> obj;
        std::string expected;
    };
    // In names, a byte that needs escaping becomes # and two uppercase hex digits: the space in "A
    // B#" gives #20 and the number sign itself #23. Byte 233 gives #E9, and the x after it stays
    // literal.
    Case cases[] = {
        {"null", std::make_unique<Null>(), "null"},
        {"true", std::make_unique<Bool>(true), "true"},
        {"false", std::make_unique<Bool>(false), "false"},
        {"integer", std::make_unique<Number>(3), "3"},
        {"negative integer", std::make_unique<Number>(-17), "-17"},
        {"real", std::make_unique<Number>(-2.5), "-2.5"},
        {"small real", std::make_unique<Number>(0.05), "0.05"},
        {"predefined name", std::make_unique<Name>(e_Type), "/Type"},
        {"empty name", std::make_unique<Name>("", 0), "/"},
        {"space and number sign", std::make_unique<Name>("A B#"), "/A#20B#23"},
        {"delimiters", std::make_unique<Name>("()<>[]{}/%"), "/#28#29#3C#3E#5B#5D#7B#7D#2F#25"},
        {"control, DEL and high bytes", std::make_unique<Name>(ByteString({1, 127, 233, 'x'}).c_str()),
         "/#01#7F#E9x"},
        {"regular punctuation", std::make_unique<Name>("a-b.c_d!~"), "/a-b.c_d!~"},
        {"predefined name with a space", std::make_unique<Name>(e_Page_Element), "/Page#20Element"},
    };
    // Case holds a unique_ptr and cannot be copied, so the loop has to bind by reference.
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.expected, WriteToString(*c.obj));
    }
}

// Control and high bytes without a named escape take exactly three octal digits, so 7 becomes \007
// and 255 becomes \377.
TEST(ObjWriteTest, LiteralStringsEscapeDelimitersControlsAndHighBytes) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string expected;
    } cases[] = {
        {"empty", "", "()"},
        {"parentheses, backslash, line feed, NUL", ByteString({'a', '(', 'b', ')', '\\', 10, 0}),
         "(a\\(b\\)\\\\\\n\\000)"},
        {"named escapes", ByteString({8, 9, 10, 12, 13}), "(\\b\\t\\n\\f\\r)"},
        {"octal escapes", ByteString({7, 11, 31, 127, 128, 255}), "(\\007\\013\\037\\177\\200\\377)"},
        {"printable text", "Hello, World ~", "(Hello, World ~)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The explicit length keeps the trailing NUL of the second case, which must come out as
        // \000.
        Str s(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(c.expected, WriteToString(s));
    }
}

TEST(ObjWriteTest, StringsOfADocumentWritingHexStringsAreHexadecimal) {
    TestDoc doc;
    doc.SetHexStrings(true);
    auto* dict = new Dict;
    doc.Add(1, dict);
    Obj* owned = dict->PutString(e_T, "a\n\xFF");
    Obj* empty = dict->PutString(e_V, "");
    EXPECT_EQ("<610AFF>", WriteToString(*owned));
    EXPECT_EQ("<>", WriteToString(*empty));
    // This string belongs to no document, so it keeps the literal form although doc is set to
    // hexadecimal.
    Str loose("a\n");
    EXPECT_EQ("(a\\n)", WriteToString(loose));
}

TEST(ObjWriteTest, StringsAreEncryptedWhenTheDocumentEncryptsWhatItWrites) {
    TestDoc doc;
    // Encryption alone yields hexadecimal output here, as SetHexStrings is not called. Inverting A
    // (0x41) gives BE and B (0x42) gives BD.
    doc.m_encrypt = true;
    auto* dict = new Dict;
    doc.Add(3, dict);
    Obj* s = dict->PutString(e_T, "AB");
    // The test document inverts every byte; the string keeps its own bytes.
    EXPECT_EQ("<BEBD>", WriteToString(*s));
    EXPECT_EQ(std::string("AB"), std::string(reinterpret_cast<const char*>(s->GetBuffer()), 2));
}

TEST(ObjWriteTest, ArraysBreakTheLineAfterEveryFiftiethElement) {
    Array empty;
    EXPECT_EQ("[]", WriteToString(empty));

    Array mixed;
    mixed.PushBackNumber(1);
    mixed.PushBackName("N");
    mixed.PushBack(new Str("s"));
    mixed.PushBackArray();
    mixed.PushBack(new Null);
    EXPECT_EQ("[1 /N (s) [] null]", WriteToString(mixed));

    Array numbers;
    for (int i = 0; i < 120; ++i) numbers.PushBackNumber(i);
    std::string expected = "[";
    // The separator follows the value i, so the first line holds 0 to 50, which is 51 elements,
    // the second 51 to 100, and the last 101 to 119. No separator follows the final element.
    for (int i = 0; i < 120; ++i) {
        expected += std::to_string(i);
        if (i < 119) expected += (i == 50 || i == 100) ? "\n" : " ";
    }
    expected += "]";
    EXPECT_EQ(expected, WriteToString(numbers));
}

TEST(ObjWriteTest, DictionariesWriteKeysInByteOrderWithSpacesOnlyBeforeScalarsAndReferences) {
    TestDoc doc;
    Indirect* parent = doc.Add(4, new Dict);

    // Two insertion orders must give the same text, which shows that output order comes from the
    // key bytes.
    const char* orders[][3] = {{"Type", "Count", "Parent"}, {"Parent", "Type", "Count"}};
    for (auto& order : orders) {
        Dict d;
        for (const char* key : order) {
            if (std::string(key) == "Type")
                d.PutName(e_Type, "Page");
            else if (std::string(key) == "Count")
                d.PutNumber(e_Count, 3);
            else
                d.Put(e_Parent, parent);
        }
        EXPECT_EQ("<</Count 3/Parent 4 0 R/Type/Page>>", WriteToString(d));
    }

    Dict empty;
    EXPECT_EQ("<<>>", WriteToString(empty));

    // AA sorts between A and B. Values that open with their own delimiter, such as (x), [] and
    // <<>>, follow the key directly, while false, 0.5 and null need a space.
    Dict all;
    all.PutBool(e_A, false);
    all.Put(e_B, new Null);
    all.PutString(e_C, "x");
    all.PutArray(e_D);
    all.PutDict(e_E);
    all.PutNumber(e_AA, 0.5);
    EXPECT_EQ("<</A false/AA 0.5/B null/C(x)/D[]/E<<>>>>", WriteToString(all));
}

TEST(ObjWriteTest, ReferencesAndCrossReferenceLines) {
    TestDoc doc;
    Indirect* obj12 = doc.Add(12, new Null);
    EXPECT_EQ("12 0 R", WriteToString(*obj12));

    // The reference and the line treat the second number differently. 65537 is cut to 16 bits in
    // the reference, giving 1, but is printed whole in the line. A compressed entry refers with
    // generation 0, yet its line shows 7.
    struct Case {
        const char* what;
        uint64_t offset;
        uint32_t second;
        uint8_t type;
        std::string reference;
        std::string line;
    } cases[] = {
        {"in use", 17, 0, Indirect::e_in_use, "9 0 R", "0000000017 00000 n\r\n"},
        {"free head", 0, 65535, Indirect::e_free, "9 65535 R", "0000000000 65535 f\r\n"},
        {"compressed", 44, 7, Indirect::e_compressed, "9 0 R", "0000000044 00007 n\r\n"},
        {"generation above 16 bits", 1234567890, 65537, Indirect::e_in_use, "9 1 R",
         "1234567890 65537 n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Indirect entry(nullptr, nullptr, c.offset, 9, c.second, c.type, false);
        EXPECT_EQ(c.reference, WriteToString(entry));
        plx::Filters::MemoryFilter sink(64, false);
        plx::Filters::FilterWriter writer(&sink);
        entry.WriteXRefEntry(writer);
        // Flush before reading the sink, since the writer may still hold buffered bytes.
        writer.Flush();
        EXPECT_EQ(c.line,
                  std::string(reinterpret_cast<const char*>(sink.GetBuffer()), sink.Count()));
    }
}
