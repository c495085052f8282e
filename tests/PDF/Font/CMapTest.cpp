/*
 * Checks how character codes become CIDs and Unicode text through embedded CMap programs, the
 * built-in resources and the identity mapping. Program() feeds text straight to CMapStm, which
 * raises on the first fault, while CMap::Create reads a stream object, keeps the mappings that are
 * well formed and returns null if there are none. A CMap answers from its own table first and then
 * from its parent, named by usecmap or /UseCMap. The fixture opens the shared resource document
 * before each test and closes it afterwards, since the built-in names are looked up there.
 */
#include "PDF/Font/CMap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Filters/ExtBufInputFilter.h"
#include "PDF/Font/CMapIdentity.h"
#include "PDF/Font/CMapStm.h"
#include "PDF/Font/CMapTable.h"
#include "PDF/Resource.h"
#include "SDF/DocFixture.h"
#include "SDF/Objects/Name.h"
#include "SDF/SDFDoc.h"
#include "Support/PdfBuilder.h"
#include "Support/Raises.h"

namespace plx::PDF::Fnt {
namespace {

// A CMap read from a program given as text.
std::unique_ptr<CMapStm> Program(const std::string& text) {
    // The filter reads from the memory of text, which outlives it because both last until the
    // CMapStm is built.
    Filters::ExtBufInputFilter input(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return std::make_unique<CMapStm>("Test", input);
}

// Returns the units written for a code, and through found whether the code was mapped. room may
// not exceed the eight units of the local buffer; count starts at 0, so a call that writes nothing
// gives an empty string.
std::u16string Unicode(const CMap& cmap, uint32_t code, int room = 8, bool* found = nullptr) {
    char16_t units[8] = {};
    uint32_t count = 0;
    const bool hit = cmap.MapToUnicode(code, units, room, count);
    if (found) *found = hit;
    return std::u16string(units, units + count);
}

// Resource state is shared by the process, so each test opens and closes it. TearDown also runs
// after a test that has itself called Terminate, which must therefore bear a second call.
class CMapTest : public ::testing::Test {
protected:
    void SetUp() override { Resource::OpenResourceDoc(); }
    void TearDown() override { Resource::Terminate(); }
};

TEST_F(CMapTest, CIDRangeIsOneRangeAndUnmappedCodesGiveZero) {
    // A range adds the offset from its low end to the first CID: 0x7E - 0x20 is 94, and 1 + 94
    // gives 95. Both ends are included, so the codes on either side give 0.
    auto cmap = Program("1 begincidrange <20> <7E> 1 endcidrange");
    EXPECT_EQ(1u, cmap->MapToCID(0x20));
    EXPECT_EQ(95u, cmap->MapToCID(0x7E));
    EXPECT_EQ(0u, cmap->MapToCID(0x7F));
    EXPECT_EQ(0u, cmap->MapToCID(0x1F));
}

TEST_F(CMapTest, BfRangeIncrementsTheLastUnitAlongTheRange) {
    auto cmap = Program("2 beginbfrange\n"
                        "<0041> <0043> <0061>\n"
                        "<0100> <0102> <D835DC00>\n" // a surrogate pair: only the low unit moves
                        "endbfrange\n"
                        "1 beginbfrange <0200> <0201> [<0066> (\\000f\\000i)] endbfrange");
    // 0x42 is one past the low end 0x41, so 0x61 becomes 0x62, "b". In the array form each code
    // has its own string instead: 0x201 takes the second element, whose octal escapes spell the
    // bytes 00 66 00 69.
    EXPECT_EQ(u"b", Unicode(*cmap, 0x42));
    EXPECT_EQ(u"\xD835\xDC02", Unicode(*cmap, 0x102));
    EXPECT_EQ(u"f", Unicode(*cmap, 0x200));
    EXPECT_EQ(u"fi", Unicode(*cmap, 0x201));
}

TEST_F(CMapTest, EveryEntryOfASectionCountsWhateverItsCountSays) {
    // The section announces one entry but holds three complete pairs, and it is the end operator
    // that closes it. <04> has no CID behind it, so it forms no pair.
    auto cmap = Program("1 begincidchar <01> 10 <02> 20 <03> 30 <04> endcidchar");
    EXPECT_EQ(10u, cmap->MapToCID(1));
    EXPECT_EQ(30u, cmap->MapToCID(3));
    EXPECT_EQ(0u, cmap->MapToCID(4)) << "an operand left over is ignored";
}

TEST_F(CMapTest, CodeLengthComesFromTheMappings) {
    // Lengths are tried from the shortest. With <81> mapped, the bytes 81 40 are read as one code
    // of one byte although <8140> is mapped too; in two_only nothing maps 0x81 alone, so the
    // second byte is taken in.
    auto both = Program("1 begincidchar <81> 5 endcidchar 1 begincidchar <8140> 7 endcidchar");
    auto two_only =
        Program("1 begincidchar <8140> 7 endcidchar 1 begincidchar <8100> 9 endcidchar");
    const uint8_t bytes[] = {0x81, 0x40};
    uint32_t code = 99;
    uint32_t cid = 99;
    EXPECT_EQ(1, both->ReadCode(bytes, 2, code, cid));
    EXPECT_EQ(0x81u, code);
    EXPECT_EQ(5u, cid);
    EXPECT_EQ(2, two_only->ReadCode(bytes, 2, code, cid));
    EXPECT_EQ(0x8140u, code);
    EXPECT_EQ(7u, cid);
    // One byte left: the second byte counts as zero.
    EXPECT_EQ(2, two_only->ReadCode(bytes, 1, code, cid));
    // 0x81 followed by the assumed zero is 0x8100, which maps to 9. The returned length is 2
    // although one byte was given, so a caller that advances by it must check its own end.
    EXPECT_EQ(9u, cid);
    // Nothing maps: one byte, outputs untouched.
    const uint8_t unmapped[] = {0x20};
    code = cid = 99;
    EXPECT_EQ(1, two_only->ReadCode(unmapped, 1, code, cid));
    EXPECT_EQ(99u, code);
    EXPECT_EQ(99u, cid);
}

TEST_F(CMapTest, FirstMappingOfACodeWins) {
    // The ranges overlap on purpose. The first owns 0x10 to 0x20, the second keeps 0x21 to 0x30
    // and the third keeps 0x31 to 0x40. CIDs are still counted from each range's written low end:
    // 0x25 gives 200 + 5, and 0x40 gives 300 + 0x28, which is 340.
    auto cmap = Program("3 begincidchar <05> 1 <05> 2 <06> 3 endcidchar\n"
                        "3 begincidrange <10> <20> 100 <20> <30> 200 <18> <40> 300 endcidrange\n"
                        "1 begincidchar <06> 4 endcidchar");
    EXPECT_EQ(1u, cmap->MapToCID(5));
    EXPECT_EQ(3u, cmap->MapToCID(6));
    EXPECT_EQ(110u, cmap->MapToCID(0x1A)) << "inside the first range";
    EXPECT_EQ(116u, cmap->MapToCID(0x20)) << "the first range's end";
    EXPECT_EQ(205u, cmap->MapToCID(0x25)) << "the second range goes on behind the first";
    EXPECT_EQ(340u, cmap->MapToCID(0x40)) << "the third keeps only what is left";
}

TEST_F(CMapTest, SingleCodesAreFoundBeforeRanges) {
    // The range comes first in the program, yet the single code wins, so precedence between the
    // two kinds does not follow program order. Code 0x11 still gets 100 + 17 from the range.
    auto cmap =
        Program("1 begincidrange <00> <FF> 100 endcidrange 1 begincidchar <10> 7 endcidchar");
    EXPECT_EQ(7u, cmap->MapToCID(0x10));
    EXPECT_EQ(117u, cmap->MapToCID(0x11));
}

TEST_F(CMapTest, RangesOutOfOrderOrUnboundedAreSafe) {
    EXPECT_EQ(0u, Program("1 begincidrange <30> <20> 5 endcidrange")->MapToCID(0x25))
        << "a range whose low end is above its high end maps nothing";
    // This range covers all 32-bit codes, so its length, high - low + 1, would wrap to 0 in 32
    // bits. Lookups at the top and in the middle show that nothing depends on such a count.
    auto cmap = Program("1 begincidrange <00000000> <FFFFFFFF> 0 endcidrange");
    EXPECT_EQ(0xFFFFFFFFu, cmap->MapToCID(0xFFFFFFFF));
    EXPECT_EQ(0x12345678u, cmap->MapToCID(0x12345678));
}

TEST_F(CMapTest, UnicodeCountIsClampedToTheRoom) {
    auto cmap = Program("1 beginbfchar <01> <0061006200630064> endbfchar");
    bool found = false;
    // The destination has four units but there is room for two. The call cuts the text and still
    // reports success, so a caller cannot tell from the result that text was lost.
    EXPECT_EQ(u"ab", Unicode(*cmap, 1, 2, &found));
    EXPECT_TRUE(found);
    EXPECT_EQ(u"abcd", Unicode(*cmap, 1, 8));
    // With no room the call returns false even though code 1 is mapped, and count keeps the 7 it
    // had before.
    char16_t unit = 0;
    uint32_t count = 7;
    EXPECT_FALSE(cmap->MapToUnicode(1, &unit, 0, count));
    EXPECT_EQ(7u, count) << "no room: nothing written";
    // An unmapped code returns false but still writes U+FFFD with a count of 1. The return value,
    // not the count, tells whether a mapping exists.
    EXPECT_EQ(u"\xFFFD", Unicode(*cmap, 2, 8, &found));
    EXPECT_FALSE(found);
    EXPECT_EQ(u"a", Unicode(*Program("1 beginbfchar <02> <0061 62> endbfchar"), 2, 1))
        << "an odd last byte is a unit of its own";
}

TEST_F(CMapTest, EmptyDestinationsMapToNoTextAndKeepTheRestOfTheMap) {
    // Producers that give a cluster's characters to one of its glyphs map the others to
    // nothing; the whole map stays in use.
    auto cmap = Program("3 beginbfchar <03> <> <0101> <> <05> <0644> endbfchar\n"
                        "2 beginbfrange <10> <11> [<> <0041>] <20> <2F> <> endbfrange");
    // An empty text with found true differs from the U+FFFD of an unmapped code. The cases cover
    // single codes, one empty element of a range array (0x10, while 0x11 keeps its "A") and a
    // whole range with an empty destination (0x25).
    struct Case {
        uint32_t code;
        std::u16string text;
        bool found;
    } cases[] = {{0x03, u"", true},       {0x0101, u"", true}, {0x05, u"\u0644", true},
                 {0x10, u"", true},       {0x11, u"A", true},  {0x25, u"", true},
                 {0x30, u"\uFFFD", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        bool found = false;
        EXPECT_EQ(c.text, Unicode(*cmap, c.code, 8, &found));
        EXPECT_EQ(c.found, found);
    }
    // Read as CIDs, a code mapped to nothing is CID 0.
    EXPECT_EQ(0u, cmap->MapToCID(0x0101));
    // 0x01 alone is not mapped, so the two-byte code is tried. It matches through its empty
    // mapping, which is why cid changes from 7 to 0 instead of staying untouched.
    const uint8_t bytes[] = {0x01, 0x01};
    uint32_t code = 0, cid = 7;
    EXPECT_EQ(2, cmap->ReadCode(bytes, 2, code, cid));
    EXPECT_EQ(0x0101u, code);
    EXPECT_EQ(0u, cid);
}

TEST_F(CMapTest, WritingModeFromProgramAndStreamDictionary) {
    EXPECT_TRUE(Program("/WMode 0 def")->IsHorizontalMode());
    // /CMapName also leaves a name and a value before def, so the key has to be checked to pick
    // out /WMode.
    EXPECT_FALSE(Program("/CMapName /X def /WMode 1 def")->IsHorizontalMode());

    test::PdfBuilder b;
    b.Add("<< /Type /Catalog >>");
    // Both streams hold the same program, which asks for vertical writing. What differs is /WMode
    // 0 in the second stream's dictionary, and it overrides the program.
    const std::string program = "/WMode 1 def 1 begincidchar <01> 5 endcidchar";
    const int vertical = b.AddStream("", program);
    const int overridden = b.AddStream("/WMode 0", program);
    SDF::SDFDoc doc(test::MemoryInput(b.Build("/Root 1 0 R")));
    auto from_program = CMap::Create(*doc.GetObj(vertical));
    auto from_dict = CMap::Create(*doc.GetObj(overridden));
    ASSERT_TRUE(from_program && from_dict);
    EXPECT_FALSE(from_program->IsHorizontalMode());
    EXPECT_TRUE(from_dict->IsHorizontalMode());
    EXPECT_EQ(5u, from_dict->MapToCID(1));
    // A CMap made from a stream keeps a link to that object, and its name is empty when no
    // /CMapName is given.
    EXPECT_EQ(doc.GetObj(overridden), from_dict->GetSDFObj());
    EXPECT_STREQ("", from_dict->GetName());
}

TEST_F(CMapTest, MalformedProgramsRaise) {
    // cond is the source text of the failed check, compared as a string along with the message, so
    // rewording a condition in the parser breaks these cases.
    struct Case {
        const char* program;
        const char* cond;
        const char* message;
    };
    // The begin operators need a count operand, while usecmap needs exactly one operand, so none
    // and two both fail. A source code must have one to four bytes: the empty and the five-byte
    // code fail the same check. The array case gives two destinations for the three codes 1 to 3.
    const Case cases[] = {
        {"begincidchar", "m_operand_stack.size() >= 1", "Invalid CMap: begincidchar operand"},
        {"begincidrange", "m_operand_stack.size() >= 1", "Invalid CMap: begincidrange operand"},
        {"beginbfchar", "m_operand_stack.size() >= 1", "Invalid CMap: beginbfchar operand"},
        {"beginbfrange", "m_operand_stack.size() >= 1", "Invalid CMap: beginbfrange operand"},
        {"1 begincidchar <01> 1 endcidrange", "strcmp(str, \"endcidchar\") == 0",
         "Invalid CMap: endcidchar expected"},
        {"1 begincidrange <01> <02> 1 endcidchar", "strcmp(str, \"endcidrange\") == 0",
         "Invalid CMap: endcidrange expected"},
        {"1 beginbfchar <01> <0041>", "strcmp(str, \"endbfchar\") == 0",
         "Invalid CMap: endbfchar expected"},
        {"1 beginbfrange <01> <02> <0041> endbfchar", "strcmp(str, \"endbfrange\") == 0",
         "Invalid CMap"},
        {"1 begincidchar <> 1 endcidchar", "code_len_idx<4", "Invalid CMap: invalid code size"},
        {"1 beginbfchar <0102030405> <0041> endbfchar", "code_len_idx<4",
         "Invalid CMap: invalid code size"},
        {"1 beginbfrange <01> <03> [<41> <42>] endbfrange", "int(high)-int(low)+1==arr_sz",
         "Invalid CMap: the array size does not match beginbfrange"},
        {"usecmap", "m_operand_stack.size() == 1", "Invalid CMap: usecmap operand"},
        {"/A /B usecmap", "m_operand_stack.size() == 1", "Invalid CMap: usecmap operand"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        EXPECT_RAISES(Program(c.program), c.cond, c.message);
    }
    EXPECT_RAISES_MSG(Program("1 beginbfchar <01> /A endbfchar"),
                      "GetBuffer() can't be invoked on Obj of this type.");
    // The operand before begincidchar must be a number even though its value does not limit the
    // section.
    EXPECT_RAISES_MSG(Program("(x) begincidchar <01> 1 endcidchar"),
                      "GetNumber() can't be invoked on Obj of this type.");
}

TEST_F(CMapTest, DamagedStreamsKeepTheirWellFormedMappings) {
    // Each program maps <01> to "a" and <03> to "c" around a fault that spoils the mapping of
    // <02>: the fault costs what it spoils, and the CMap keeps the rest.
    struct Case {
        const char* name;
        std::string program;
    };
    // Shared lines for the intact mappings before and after each fault. They show both that
    // earlier entries survive and that reading picks up again behind the fault.
    const std::string a = "<01> <0061>\n", c = "<03> <0063>\n";
    const Case cases[] = {
        {"a source code of five bytes",
         "3 beginbfchar\n" + a + "<0000000002> <0062>\n" + c + "endbfchar"},
        {"a destination that is a name", "3 beginbfchar\n" + a + "<02> /b\n" + c + "endbfchar"},
        {"a token that cannot be read", "3 beginbfchar\n" + a + "<0Z> <0062>\n" + c + "endbfchar"},
        {"a range whose array is short",
         "1 beginbfchar\n" + a +
             "endbfchar\n1 beginbfrange <02> <04> [<0062>] endbfrange\n"
             "1 beginbfchar\n" +
             c + "endbfchar"},
        {"a section without its end",
         "2 beginbfchar\n" + a + "<02>\n1 beginbfchar\n" + c + "endbfchar"},
        {"a program cut short", "2 beginbfchar\n" + a + c},
        {"a missing parent", "/NoSuchCMap usecmap\n2 beginbfchar\n" + a + c + "endbfchar"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        test::PdfBuilder b;
        b.Add("<< /Type /Catalog >>");
        const int stream = b.AddStream("", k.program);
        SDF::SDFDoc doc(test::MemoryInput(b.Build("/Root 1 0 R")));
        // Create goes through the recovering path; several of these same faults raise when the
        // program is given to CMapStm directly, as in MalformedProgramsRaise.
        std::unique_ptr<CMap> cmap = CMap::Create(*doc.GetObj(stream));
        ASSERT_TRUE(cmap);
        EXPECT_EQ(u"a", Unicode(*cmap, 1));
        // Code 2 must be unmapped rather than guessed, so a damaged entry never takes the
        // destination of its neighbour.
        EXPECT_EQ(u"\uFFFD", Unicode(*cmap, 2));
        EXPECT_EQ(u"c", Unicode(*cmap, 3));
    }
    // A stream without one well-formed mapping is still no CMap.
    test::PdfBuilder b;
    b.Add("<< /Type /Catalog >>");
    // The five-byte source code spoils the single entry, which leaves nothing to keep, and Create
    // answers null instead of an empty CMap.
    const int stream = b.AddStream("", "1 beginbfchar <0000000002> <0062> endbfchar");
    SDF::SDFDoc doc(test::MemoryInput(b.Build("/Root 1 0 R")));
    EXPECT_EQ(nullptr, CMap::Create(*doc.GetObj(stream)));
}

TEST_F(CMapTest, NamesGoToTheBuiltInResources) {
    auto identity = CMap::CreateFromName("Identity-V");
    ASSERT_TRUE(identity);
    EXPECT_FALSE(identity->IsHorizontalMode());
    EXPECT_STREQ("Identity-V", identity->GetName());

    auto ucs2 = CMap::CreateFromName("Adobe-Japan1-UCS2");
    ASSERT_TRUE(ucs2);
    EXPECT_STREQ("Adobe-Japan1-UCS2", ucs2->GetName());
    EXPECT_EQ(nullptr, ucs2->GetSDFObj());
    // The codes of this CMap are CIDs of the Adobe-Japan1 collection, where CID 34 is the letter
    // A.
    EXPECT_EQ(u"A", Unicode(*ucs2, 34));

    // 90ms-RKSJ-V adds vertical forms over its parent 90ms-RKSJ-H.
    auto vertical = CMap::CreateFromName("90ms-RKSJ-V");
    ASSERT_TRUE(vertical);
    EXPECT_FALSE(vertical->IsHorizontalMode());
    // These bytes are the Shift-JIS code of a hiragana letter without a separate vertical form, so
    // the child finds nothing and the parent supplies CID 843. The writing mode still comes from
    // the child.
    const uint8_t hiragana_a[] = {0x82, 0xA0};
    uint32_t code = 0;
    uint32_t cid = 0;
    EXPECT_EQ(2, vertical->ReadCode(hiragana_a, 2, code, cid));
    EXPECT_EQ(0x82A0u, code);
    EXPECT_EQ(843u, cid);
}

TEST_F(CMapTest, BuiltInProgramsAreParsedOncePerProcess) {
    const SDF::Name name("90ms-RKSJ-V");
    auto first = Resource::GetCMap(name);
    auto second = Resource::GetCMap(name);
    // Each call gives a CMap object of its own, yet both point to the same parent object.
    // Comparing the parent pointers shows that the parent is shared and not parsed again.
    ASSERT_TRUE(first && second && first->GetParent());
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->GetParent(), second->GetParent());
}

TEST_F(CMapTest, MissingBuiltInCMaps) {
    // The resource lookup reports a missing dictionary key. CreateFromName, below, reports the
    // same absence as CMapNotFoundExc with a hint about the resource path.
    EXPECT_RAISES_MSG(Resource::GetCMap(SDF::Name("NoSuchCMap")),
                      "The dictionary does not contain required key: NoSuchCMap");
    try {
        CMap::CreateFromName("NoSuchCMap");
        ADD_FAILURE() << "expected CMapNotFoundExc";
    } catch (const CMap::CMapNotFoundExc& e) {
        EXPECT_STREQ("CMapNotFoundExc", e.GetTypeName());
        EXPECT_EQ("cmap.get()", e.GetCondExpr());
        EXPECT_EQ("plx::PDF::Fnt::CMap::Create", e.GetFunction());
        EXPECT_EQ("Searching for 'quillo.res'. Use Quillo::SetResourcesPath()\nto set the "
                  "correct resource path.",
                  e.GetMessage());
    }
    // A program whose usecmap names a missing CMap fails as a whole.
    EXPECT_THROW(Program("/NoSuchCMap usecmap"), CMap::CMapNotFoundExc);

    // Once the resources are closed a named lookup returns null instead of raising, even for a
    // CMap that exists. Identity-H is still available because it is built in code and needs no
    // resource data.
    Resource::Terminate();
    EXPECT_EQ(nullptr, CMap::CreateFromName("NoSuchCMap")) << "resources closed";
    EXPECT_EQ(nullptr, CMap::CreateFromName("90ms-RKSJ-H"));
    EXPECT_TRUE(CMap::CreateFromName("Identity-H"));
}

TEST_F(CMapTest, AProgramKeepsWhatTheTableHoldsAndNoMore) {
    // One section without end of more mappings than the table takes, its operands read in
    // parts: the first kMaxEntries are kept.
    const size_t entries = CMapTable::kMaxEntries + 10;
    std::string program = "1 beginbfchar\n";
    char line[32];
    for (size_t code = 0; code < entries; ++code) {
        // Codes are written with eight digits so that all have four bytes. The destinations stay
        // between 0x4E00 and 0x9DFF, below the surrogates, so each is one complete UTF-16 unit. A
        // line takes 18 characters and fits the buffer.
        std::snprintf(line, sizeof line, "<%08zx> <%04zx>\n", code, 0x4E00 + code % 0x5000);
        program += line;
    }
    // A destination of more units than the table takes is no mapping; the next one counts.
    const std::string long_value = "<" + std::string(4 * (CMapTable::kMaxUnits + 1), '1') + ">";
    // One unit is four hex digits, so long_value is exactly one unit over kMaxUnits.
    const std::string units = "2 beginbfchar <01> " + long_value + " <02> <0062> endbfchar";
    test::PdfBuilder b;
    b.Add("<< /Type /Catalog >>");
    const int many = b.AddStream("", program + "endbfchar");
    const int longer = b.AddStream("", units);
    SDF::SDFDoc doc(test::MemoryInput(b.Build("/Root 1 0 R")));

    std::unique_ptr<CMap> cmap = CMap::Create(*doc.GetObj(many));
    ASSERT_TRUE(cmap);
    // Codes count from 0, so the last one kept is kMaxEntries - 1, and the code after it must be
    // unmapped.
    const auto last = static_cast<uint32_t>(CMapTable::kMaxEntries - 1);
    EXPECT_EQ(std::u16string(1, char16_t(0x4E00 + 3073)), Unicode(*cmap, 3073));
    EXPECT_EQ(std::u16string(1, char16_t(0x4E00 + last % 0x5000)), Unicode(*cmap, last));
    EXPECT_EQ(u"\uFFFD", Unicode(*cmap, last + 1));

    cmap = CMap::Create(*doc.GetObj(longer));
    ASSERT_TRUE(cmap);
    EXPECT_EQ(u"\uFFFD", Unicode(*cmap, 1));
    EXPECT_EQ(u"b", Unicode(*cmap, 2));
    // The limit is an error for the direct constructor, whereas Create, above, drops the oversized
    // entry and goes on.
    EXPECT_RAISES_MSG(Program(units), "Invalid CMap: more mappings than are kept");
}

TEST_F(CMapTest, StreamsThatDoNotParseGiveNoCMap) {
    test::PdfBuilder b;
    b.Add("<< /Type /Catalog >>");
    // No well-formed mapping before or after the faults.
    const int bad = b.AddStream("", "1 begincidchar <> 1 endcidrange");
    const int missing_parent = b.AddStream("", "/NoSuchCMap usecmap");
    const int missing_dict_parent = b.AddStream("/UseCMap /NoSuchCMap", "");
    const int not_a_stream = b.Add("<< /CMapName /X >>");
    SDF::SDFDoc doc(test::MemoryInput(b.Build("/Root 1 0 R")));
    // A missing parent gives null here because the child has no mapping of its own to keep,
    // whether the parent is named by the program or by the dictionary. A plain dictionary is
    // refused although it has a /CMapName.
    for (int num : {bad, missing_parent, missing_dict_parent, not_a_stream}) {
        SCOPED_TRACE(num);
        EXPECT_EQ(nullptr, CMap::Create(*doc.GetObj(num)));
    }
}

TEST_F(CMapTest, UseCMapChainsEndAndParentsAnswerWhatTheChildLacks) {
    test::PdfBuilder b;
    b.Add("<< /Type /Catalog >>");
    // Objects 2 and 3 name each other, 4 names itself, 5 a name.
    EXPECT_EQ(2, b.AddStream("/UseCMap 3 0 R", "1 begincidchar <01> 10 endcidchar"));
    // The dictionaries contain fixed object numbers, so the numbers that AddStream returns are
    // checked against them.
    EXPECT_EQ(3, b.AddStream("/UseCMap 2 0 R", "1 begincidchar <02> 20 endcidchar"));
    EXPECT_EQ(4, b.AddStream("/UseCMap 4 0 R", "1 begincidchar <03> 30 endcidchar"));
    EXPECT_EQ(5, b.AddStream("/UseCMap /Identity-H", "1 begincidchar <04> 40 endcidchar"));
    SDF::SDFDoc doc(test::MemoryInput(b.Build("/Root 1 0 R")));

    // Object 2 takes 3 as its parent, and 3 names 2 again. The chain has to be cut there, or
    // creation would never end; the parent's own mappings stay usable.
    auto loop = CMap::Create(*doc.GetObj(2));
    ASSERT_TRUE(loop);
    EXPECT_EQ(10u, loop->MapToCID(1));
    EXPECT_EQ(20u, loop->MapToCID(2)) << "the parent's";
    auto self = CMap::Create(*doc.GetObj(4));
    ASSERT_TRUE(self);
    EXPECT_EQ(30u, self->MapToCID(3));
    // GetParent belongs to CMapStm, hence the cast. A CMap that names itself ends up without a
    // parent.
    EXPECT_EQ(nullptr, static_cast<CMapStm&>(*self).GetParent());

    auto over_identity = CMap::Create(*doc.GetObj(5));
    ASSERT_TRUE(over_identity);
    EXPECT_EQ(40u, over_identity->MapToCID(4));
    EXPECT_EQ(0x1234u, over_identity->MapToCID(0x1234));
    // The parent answers Unicode lookups as well as CID lookups, and an identity parent gives the
    // code itself as the text.
    EXPECT_EQ(u"\x1234", Unicode(*over_identity, 0x1234));
}

TEST_F(CMapTest, UseCMapThatGivesNoCMapLeavesNoParent) {
    test::PdfBuilder b;
    b.Add("<< /Type /Catalog >>");
    // The program names Identity-H; the dictionary names a stream that does not parse.
    const int broken = b.AddStream("", "1 begincidchar <> 1 endcidrange");
    // /UseCMap takes precedence over usecmap even when its stream yields no CMap. The parent set
    // by the program is then removed, so code 0x1234 gives 0 and not the 0x1234 that Identity-H
    // would give.
    const int child = b.AddStream("/UseCMap " + std::to_string(broken) + " 0 R",
                                  "/Identity-H usecmap 1 begincidchar <04> 40 endcidchar");
    const int by_program = b.AddStream("", "/Identity-H usecmap");
    SDF::SDFDoc doc(test::MemoryInput(b.Build("/Root 1 0 R")));

    auto cmap = CMap::Create(*doc.GetObj(child));
    ASSERT_TRUE(cmap);
    EXPECT_EQ(40u, cmap->MapToCID(4));
    EXPECT_EQ(nullptr, static_cast<CMapStm&>(*cmap).GetParent());
    EXPECT_EQ(0u, cmap->MapToCID(0x1234));
    auto kept = CMap::Create(*doc.GetObj(by_program));
    ASSERT_TRUE(kept);
    EXPECT_EQ(0x1234u, kept->MapToCID(0x1234)) << "without /UseCMap the program's parent stays";
}

// Needs no fixture, since the identity mapping uses no resources. A lone last byte is taken as a
// one-byte code, unlike in CMapStm, where a missing second byte counts as zero.
TEST(CMapIdentityTest, TwoByteCodesAreTheirOwnCIDsAndUnicode) {
    CMapIdentity cmap(true);
    const uint8_t bytes[] = {0x12, 0x34, 0x56};
    uint32_t code = 0;
    uint32_t cid = 0;
    EXPECT_EQ(2, cmap.ReadCode(bytes, 3, code, cid));
    EXPECT_EQ(0x1234u, code);
    EXPECT_EQ(0x1234u, cid);
    EXPECT_EQ(1, cmap.ReadCode(bytes + 2, 1, code, cid));
    EXPECT_EQ(0x56u, cid);
    // No input gives length 0, so a loop that advances by the result must stop on it.
    EXPECT_EQ(0, cmap.ReadCode(bytes, 0, code, cid));
    EXPECT_EQ(u"\x1234", Unicode(cmap, 0x1234));
    // Codes above 16 bits are cut to their low unit: 0x15678 gives 0x5678.
    EXPECT_EQ(u"\x5678", Unicode(cmap, 0x15678));
    EXPECT_STREQ("Identity-H", cmap.GetName());
}

} // namespace
} // namespace plx::PDF::Fnt
