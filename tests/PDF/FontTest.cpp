/*
 * Checks the Font handle, the factory behind it, the test for white-space codes and the iterator
 * over the codes of a text. A handle points to an implementation: copies share it, a second handle
 * on the same dictionary of a document gets the same one, and an empty handle raises as soon as it
 * is used. The factory picks the implementation by /Subtype and caches it only when it was built
 * without error. The iterator tests need no font, since they fill in its fields themselves.
 */
#include "PDF/Font.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "PDF/Content/CharIterator.h"
#include "PDF/ColorSpace.h"
#include "PDF/Font/FontImpl.h"
#include "PDF/Font/FontTestSupport.h"
#include "SDF/Objects/Array.h"
#include "SDF/Objects/Dict.h"
#include "SDF/Objects/Indirect.h"
#include "Support/PdfBuilder.h"
#include "Support/Raises.h"
#include "Support/TestDoc.h"

namespace plx::PDF {
namespace {

TEST(FontTest, EmptyHandleRaisesBadFontOnEveryOperation) {
    Font empty(static_cast<SDF::Obj*>(nullptr));
    EXPECT_FALSE(empty);
    // Copying an empty handle and testing it are allowed; only the operations below raise.
    Font copy = empty;
    EXPECT_FALSE(copy);
    std::vector<uint8_t> ops;
    std::vector<double> pts;
    char16_t out[4];
    uint32_t count = 0, gid = 0;
    double x = 0, y = 0;
    // Holding the calls as closures lets one loop check them all. The output variables are
    // captured by reference and therefore have to be declared before this table.
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"GetType", [&] { empty.GetType(); }},
        {"GetName", [&] { empty.GetName(); }},
        {"GetUnitsPerEm", [&] { empty.GetUnitsPerEm(); }},
        {"IsSymbolic", [&] { empty.IsSymbolic(); }},
        {"SetHMode", [&] { empty.SetHMode(true); }},
        {"GetWidth", [&] { empty.GetWidth(65); }},
        {"GetVerticalAdvance", [&] { empty.GetVerticalAdvance(1, x, y); }},
        {"CharCodeBegin", [&] { empty.CharCodeBegin(); }},
        {"MapToUnicode", [&] { empty.MapToUnicode(65, out, 4, count); }},
        {"GetGlyphPath", [&] { empty.GetGlyphPath(65, ops, pts, false); }},
        {"GetBBox", [&] { empty.GetBBox(); }},
        {"GetType3FontMatrix", [&] { empty.GetType3FontMatrix(); }},
        {"GetDescendant", [&] { empty.GetDescendant(); }},
        {"GetGlyphIndex", [&] { empty.GetGlyphIndex(1, gid); }},
        {"GetGIDDescender", [&] { empty.GetGIDDescender(1); }},
        {"InitSubstFontDescriptor", [&] { empty.InitSubstFontDescriptor(); }},
        {"GetFontMutex", [&] { empty.GetFontMutex(); }},
        {"SetGIDMap", [&] { empty.SetGIDMap(true, 1); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        EXPECT_RAISES(call(), "mp_impl", "Bad font");
    }
    // Checks for one operation that the error also names the function that was called.
    EXPECT_RAISES_IN(empty.GetType(), "mp_impl", "Bad font", "plx::PDF::Font::GetType");
}

TEST(FontTest, ResourceOfAnotherKindCachedForTheDictionaryIsNoFont) {
    test::TestDoc doc;
    auto* array = new SDF::Array();
    array->PushBackName("Pattern");
    SDF::Indirect* obj = doc.Add(1, array);
    // The colour space has to be built first: it leaves a resource of another kind cached for this
    // object, which the Font constructor then finds and refuses.
    ColorSpace space(obj);
    ASSERT_TRUE(space);
    EXPECT_RAISES(Font font(obj), "v", "Bad font");
}

// The tests on this fixture build real fonts from dictionaries, which the plain FontTest cases do
// not.
class FontFactoryTest : public test::LibraryTest {};

TEST_F(FontFactoryTest, OneImplementationPerDictionaryOfADocument) {
    test::PdfBuilder b;
    b.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
    b.Add("<< /Type /Catalog >>");
    test::MemoryDoc doc(b.Build("/Root 2 0 R"));
    Font first(doc.Obj(1));
    Font second(doc.Obj(1));
    // Equal pointers show that the second handle reused the first one's implementation and did not
    // parse the dictionary again.
    EXPECT_EQ(first.GetImpl(), second.GetImpl());
    Font copy = first;
    EXPECT_EQ(first.GetImpl(), copy.GetImpl());
    EXPECT_DOUBLE_EQ(600, second.GetWidth(65));

    // A dictionary outside any document: each handle builds its own.
    SDF::Dict loose;
    loose.PutName(SDF::e_Subtype, "Type1");
    loose.PutName(SDF::e_BaseFont, "Courier");
    // The handles get the address of a local dictionary. It is declared before them and so is
    // destroyed after them.
    Font a(&loose);
    Font b2(&loose);
    EXPECT_NE(a.GetImpl(), b2.GetImpl());
    EXPECT_EQ(Font::e_courier, a.GetImpl()->GetBase14Type());
}

TEST_F(FontFactoryTest, KindsBySubtype) {
    // An unknown subtype such as Foo is treated as Type 1, and OpenType as TrueType. /Arial lets
    // each kind build without a descriptor: it is taken for Helvetica, whose ascent is the 718
    // checked below.
    struct Case {
        const char* subtype;
        Font::Type type;
    } cases[] = {
        {"Type1", Font::e_Type1},       {"Type1C", Font::e_Type1},
        {"Foo", Font::e_Type1},         {"MMType1", Font::e_MMType1},
        {"TrueType", Font::e_TrueType}, {"OpenType", Font::e_TrueType},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subtype);
        test::PdfBuilder b;
        b.Add(std::string("<< /Type /Font /Subtype /") + c.subtype + " /BaseFont /Arial >>");
        b.Add("<< /Type /Catalog >>");
        test::MemoryDoc doc(b.Build("/Root 2 0 R"));
        Font font(doc.Obj(1));
        EXPECT_EQ(c.type, font.GetType());
        EXPECT_DOUBLE_EQ(718, font.GetAscent());
    }
}

TEST_F(FontFactoryTest, FontThatFailsToBuildIsNotCached) {
    test::PdfBuilder b;
    b.Add("<< /Type /Font /Subtype /Type1 /BaseFont /NotAStandardFont >>");
    b.Add("<< /Type /Font /Subtype /Type0 /BaseFont /Foo >>");
    b.Add("<< /Type /Catalog >>");
    test::MemoryDoc doc(b.Build("/Root 3 0 R"));
    // The second round is the real check: if the failed build had left an entry in the cache, the
    // constructor would find it and not raise.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_RAISES(Font font(doc.Obj(1)), "m_base14_type != Font::e_null",
                      "Non-standard font is missing the descriptor");
    }
    EXPECT_RAISES_MSG(Font font(doc.Obj(2)),
                      "The dictionary does not contain required key: Encoding");
}

TEST(FontTest, WhiteSpaceCodes) {
    // The values sit on both sides of the edges of each range, such as 0x200F and 0x2010 or 0x2027
    // and 0x2028. 0 is not white, though 1 is. The last two show that only the low 16 bits count:
    // 0x10020 is judged as 0x0020 and 0x12000 as 0x2000.
    struct Case {
        uint32_t unit;
        bool white;
    } cases[] = {
        {0x0000, false}, {0x0001, true},  {0x0009, true},  {0x001F, true},  {0x0020, true},
        {0x0021, false}, {0x00A0, true},  {0x00A1, false}, {0x1FFF, false}, {0x2000, true},
        {0x200B, true},  {0x200F, true},  {0x2010, false}, {0x2027, false}, {0x2028, true},
        {0x202F, true},  {0x2030, false}, {0x2069, false}, {0x206A, true},  {0x206F, true},
        {0x2070, false}, {0x3000, false}, {0xFEFF, false}, {0x10020, true}, {0x12000, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.white, IsWhiteSpaceCode(c.unit)) << std::hex << c.unit;
    }
}

TEST(FontTest, CharIteratorLoadsItsFirstCode) {
    // Positions are pairs of x and y, one pair for each code, so two codes take four numbers.
    const double pos[] = {1.5, 2.5, 9, 9};
    const uint8_t text[] = {0x12, 0x34, 0x56};
    struct Case {
        const char* name;
        const uint32_t* lengths;
        uint32_t text_len;
        uint32_t code, len;
    };
    const uint32_t two[] = {2, 1};
    const uint32_t four[] = {4};
    // Without a table of lengths each code is one byte. Bytes are joined high byte first, so a
    // length of 4 over the three bytes 12 34 56 leaves the missing byte at the low end:
    // 0x12345600.
    const Case cases[] = {
        {"one byte each", nullptr, 3, 0x12, 1},
        {"two-byte code", two, 3, 0x1234, 2},
        {"bytes past the text read as 0", four, 3, 0x12345600, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CharIterator it;
        it.m_count = 2;
        it.mp_pos = pos;
        it.mp_code_len = c.lengths;
        it.mp_text = text;
        it.m_text_len = c.text_len;
        // Setting the fields does not load a code; LoadCurrent has to be called once after them,
        // before the first code is read.
        it.LoadCurrent();
        EXPECT_EQ(c.code, it.m_code);
        EXPECT_EQ(c.len, it.m_cur_len);
        EXPECT_EQ(text, it.mp_cur);
        EXPECT_DOUBLE_EQ(1.5, it.m_x);
        EXPECT_DOUBLE_EQ(2.5, it.m_y);
    }
    // With a count of 0 there is nothing to load, so the 7 put into m_code stays.
    CharIterator none;
    none.m_code = 7;
    none.LoadCurrent();
    EXPECT_EQ(7u, none.m_code);
}

TEST(FontTest, CharIteratorStepsThroughTheCodesToTheEnd) {
    const double pos[] = {0, 1, 10, 11, 20, 21};
    const uint8_t text[] = {0x12, 0x34, 0x56, 0x78};
    const uint32_t lengths[] = {2, 1, 2}; // the last code runs past the text
    CharIterator it;
    it.m_count = 3;
    it.mp_pos = pos;
    it.mp_code_len = lengths;
    it.mp_text = text;
    it.m_text_len = 4;
    it.LoadCurrent();
    std::vector<std::pair<uint32_t, double>> seen;
    // A default iterator serves as the end: the running one compares equal to it once its count
    // has gone down to 0.
    for (const CharIterator end; it != end; ++it) seen.emplace_back(it.m_code, it.m_x);
    // The first two codes take 2 + 1 = 3 bytes, so the third starts at 0x78, the last byte, and
    // its missing second byte reads as 0, giving 0x7800. The x values 0, 10 and 20 show a step of
    // one pair for each code.
    const std::vector<std::pair<uint32_t, double>> expected = {
        {0x1234, 0}, {0x56, 10}, {0x7800, 20}};
    EXPECT_EQ(expected, seen);
    ++it; // past the end: nothing moves
    // The count stays at 0 after the extra step, so the iterator still equals the end.
    EXPECT_EQ(0u, it.m_count);
    EXPECT_TRUE(CharIterator() == CharIterator());
}

} // namespace
} // namespace plx::PDF
