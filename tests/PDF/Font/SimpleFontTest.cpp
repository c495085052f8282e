/*
 * Checks how a font with one-byte codes gets glyph names, Unicode text and advance widths from its
 * dictionary. The tests write a small PDF in memory, open it as a MemoryDoc, construct a Type1Font
 * from one of its objects and ask the public methods for answers. The document is declared before
 * the font so that it outlives it. Malformed differences and widths are expected to raise from the
 * constructor, whereas a ToUnicode stream that does not parse merely leaves the font with its
 * encoding. The last test runs without the library fixture, since standard widths depend on an
 * initialised library.
 */
#include "PDF/Font/SimpleFont.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PDF/Font/FontTestSupport.h"
#include "PDF/Font/Type1Font.h"
#include "Support/PdfBuilder.h"
#include "Support/Raises.h"

namespace plx::PDF::Fnt {
namespace {

using test::LibraryTest;
using test::MemoryDoc;
using test::PdfBuilder;

// A non-embedded Type 1 font (object 1) with `entries`, with a descriptor unless told
// otherwise.
std::string Type1File(const std::string& entries, bool descriptor = true,
                      const std::string& descriptor_entries = "/Flags 32 /MissingWidth 111") {
    // The descriptor is object 2 even when the font does not refer to it, so the catalog stays
    // object 3 and the fixed /Root holds for both forms.
    PdfBuilder b;
    b.Add("<< /Type /Font /Subtype /Type1 " + entries +
          (descriptor ? " /FontDescriptor 2 0 R >>" : " >>"));
    b.Add("<< /Type /FontDescriptor " + descriptor_entries + " >>");
    b.Add("<< /Type /Catalog >>");
    return b.Build("/Root 3 0 R");
}

// A font with one glyph name at code 65 (no base encoding: the other codes take their
// StandardEncoding names) and 256 widths.
std::string OneNameFile(const std::string& name, const std::string& more = "") {
    // /Foo is no standard font, so a /Widths array has to be present for the constructor to
    // succeed. `more` goes beside /Encoding, as entries of the font dictionary itself.
    return Type1File("/BaseFont /Foo /Encoding << /Differences [65 /" + name + "] >> " + more +
                     " /Widths [1]");
}

// Returns exactly the units that MapToUnicode() reports in `count`, while the method's own result
// goes to `known`. The buffer holds eight units, so `room` must not exceed 8. The font's ToUnicode
// map, when there is one, is consulted first.
std::u16string Unicode(SimpleFont& font, uint32_t code, int32_t room, bool* known = nullptr) {
    char16_t out[8] = {};
    uint32_t count = 0;
    const bool ok = font.MapToUnicode(code, out, room, count, true);
    if (known) *known = ok;
    return std::u16string(out, count);
}

// Gives the standard fonts an initialised library, which their widths need.
class SimpleFontTest : public LibraryTest {};

TEST_F(SimpleFontTest, DifferencesOverABaseEncoding) {
    // A number in /Differences sets the current code and each name after it takes the next one, so
    // 65 /A.sc /B names codes 65 and 66.
    MemoryDoc doc(Type1File("/BaseFont /Helvetica /Encoding << /BaseEncoding /WinAnsiEncoding "
                            "/Differences [32 /space 65 /A.sc /B] >>",
                            false));
    Type1Font font(doc.Obj(1));
    const char* const* encoding = font.GetEncoding();
    EXPECT_STREQ("A.sc", encoding[65]);
    EXPECT_STREQ("B", encoding[66]);
    EXPECT_STREQ("Euro", encoding[128]) << "WinAnsiEncoding stays below the differences";
    bool known = false;
    EXPECT_EQ(u"A", Unicode(font, 65, 4, &known)) << "the suffix is dropped";
    EXPECT_TRUE(known);
    uint32_t code = 0;
    EXPECT_TRUE(font.MapFromUnicode(u'B', code));
    EXPECT_EQ(66u, code);
    // No code of this font stands for U+4E00, and the reverse lookup says so by its result.
    EXPECT_FALSE(font.MapFromUnicode(0x4E00, code));
}

// Pins how the starting number of /Differences is read. -66 counts as 66, 65.9 is cut to 65, and
// 300 is not wrapped to 44 (300 - 256), so 44 keeps its standard name comma. A run that reaches
// 255 stops there: in [255 /a /b] the second name is dropped and does not land on code 0.
TEST_F(SimpleFontTest, DifferencesCodes) {
    struct Case {
        const char* differences;
        std::vector<std::pair<int, const char*>> names; // code, expected name (null: none)
    } cases[] = {
        {"[-66 /x]", {{66, "x"}, {65, "A"}}},        {"[300 /x /y]", {{44, "comma"}, {0, nullptr}}},
        {"[255 /a /b]", {{255, "a"}, {0, nullptr}}}, {"[65.9 /a /b]", {{65, "a"}, {66, "b"}}},
        {"[]", {{65, "A"}, {31, nullptr}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.differences);
        MemoryDoc doc(Type1File(std::string("/BaseFont /Courier /Encoding << /Differences ") +
                                    c.differences + " >>",
                                false));
        Type1Font font(doc.Obj(1));
        for (const auto& [code, name] : c.names) {
            if (name) {
                EXPECT_STREQ(name, font.GetEncoding()[code]) << code;
            } else {
                EXPECT_EQ(nullptr, font.GetEncoding()[code]) << code;
            }
        }
    }
    // A string where a name or number belongs is an error, raised while the font is constructed.
    MemoryDoc bad(Type1File("/BaseFont /Courier /Encoding << /Differences [65 (A)] >>", false));
    EXPECT_RAISES(Type1Font font(bad.Obj(1)), "false", "Font has invalid encoding differences.");
}

// A joined name gives the ligature character where one exists: f_f_i becomes the single U+FB03,
// while T_h is spelled out as two units. When a name gives nothing, the answer is U+E000 plus the
// code, so code 65 (0x41) yields U+E041 with a false result. An empty part as in _T, lower-case
// digits as in uni20ac and a value above U+10FFFF all count as giving nothing.
TEST_F(SimpleFontTest, UnicodeOfGlyphNames) {
    struct Case {
        const char* name;
        int32_t room;
        std::u16string expected;
        bool known;
    } cases[] = {
        {"f_f_i", 4, u"\uFB03", true},
        {"s_t", 4, u"\uFB06", true},
        {"T_h", 4, u"Th", true},
        {"T_h", 1, u"T", true},
        {"T_h.alt", 4, u"\uE041", false},
        {"_T", 4, u"\uE041", false},
        {"uni20AC", 4, u"\u20AC", true},
        {"uni20ac", 4, u"\uE041", false},
        {"u20AC", 4, u"\u20AC", true},
        {"u1F600", 4, u"\U0001F600", true},
        {"u1F600", 1, u"\uE041", false}, // a pair is never cut in half
        {"u110000", 4, u"\uE041", false},
        {"Asmall", 4, u"a", true}, // U+F761 folded onto its ordinary letter
        {"dalethatafpatah", 4, u"\u05D3", true},
        {"Aacute.sc", 4, u"\u00C1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " room " + std::to_string(c.room));
        MemoryDoc doc(OneNameFile(c.name));
        Type1Font font(doc.Obj(1));
        // Starts as the opposite of what is expected, so the check below passes only if the call
        // sets it.
        bool known = !c.known;
        EXPECT_EQ(c.expected, Unicode(font, 65, c.room, &known));
        EXPECT_EQ(c.known, known);
    }
}

// The table holds remapped values, so the reverse lookup finds a code by its ordinary letter
// (the lowest code that has it: 65, not 97 of StandardEncoding's "a") and not by the
// private-use value.
TEST_F(SimpleFontTest, ReverseMappingSeesRemappedValues) {
    MemoryDoc doc(OneNameFile("Asmall"));
    Type1Font font(doc.Obj(1));
    uint32_t code = 0;
    EXPECT_TRUE(font.MapFromUnicode(u'a', code));
    EXPECT_EQ(65u, code);
    EXPECT_FALSE(font.MapFromUnicode(0xF761, code));
}

// A name that is no ordinary glyph name can still give a character through the number in it. C41
// is read as hexadecimal 0x41 and a65 as decimal 65, both of which are U+0041. A /ToUnicode entry,
// here just the name Identity-H, switches this reading off: g3 then ends at the private-use
// fallback U+E041.
TEST_F(SimpleFontTest, NumberRuleOfNamesAndItsBase) {
    struct Case {
        const char* name;
        const char* more;
        std::u16string expected;
        bool known;
    } cases[] = {
        {"g3", "", u"!", true},
        {"C41", "", u"A", true}, // hexadecimal: no long name in the differences
        {"a65", "", u"A", true}, // 'a' settles decimal
        {"g3", "/ToUnicode /Identity-H", u"\uE041", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryDoc doc(OneNameFile(c.name, c.more));
        Type1Font font(doc.Obj(1));
        bool known = !c.known;
        EXPECT_EQ(c.expected, Unicode(font, 65, 4, &known));
        EXPECT_EQ(c.known, known);
    }
}

// The base is chosen for the font as a whole. With /115 at code 115 the names agree with their
// codes in decimal, so 115 gives s (U+0073) and not U+0115. In [65 /65 66 /67] the second name
// misses its code, so /65 is read as 0x65, which is e.
TEST_F(SimpleFontTest, DigitNamesThatSpellTheirCodesReadInDecimal) {
    struct Case {
        const char* differences;
        uint32_t code;
        std::u16string expected;
    } cases[] = {
        // Every digit name is its own code in decimal: decimal, also below four characters.
        {"[9 /9 /10 65 /65 115 /115]", 115, u"s"},
        {"[9 /9 /10 65 /65 115 /115]", 10, u"\n"},
        // Codes named by their hexadecimal numbers stay hexadecimal.
        {"[32 /20 65 /41]", 65, u"A"},
        // One digit name away from its code keeps the hexadecimal reading for all.
        {"[65 /65 66 /67]", 65, u"e"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.differences) + " code " + std::to_string(c.code));
        MemoryDoc doc(Type1File(std::string("/BaseFont /Foo /Encoding << /Differences ") +
                                c.differences + " >> /Widths [1]"));
        Type1Font font(doc.Obj(1));
        EXPECT_EQ(c.expected, Unicode(font, c.code, 4));
    }
}

// The order for one code is the ToUnicode map, then the encoding's glyph name, then the code
// itself. The last step belongs to lookups that use the map: with use_tounicode false, code 0x05
// gives the private-use U+E005 and a false result instead. Code 0x141 is above 255 and gives
// U+FFFD.
TEST_F(SimpleFontTest, ToUnicodeComesFirst) {
    // Objects 1 and 3 are twin fonts that differ in their ToUnicode stream alone: one is a valid
    // CMap, the other is not.
    PdfBuilder b;
    b.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Courier /ToUnicode 2 0 R >>");
    // The target strings are UTF-16 units in hexadecimal, so <00660066006C> is the three units of
    // ffl.
    b.AddStream("", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                    "1 begincodespacerange <00> <FF> endcodespacerange\n"
                    "3 beginbfchar <41> <0058> <42> <F761> <43> <00660066006C> endbfchar\n"
                    "endcmap end end\n");
    b.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Courier /ToUnicode 4 0 R >>");
    b.AddStream("", "this is no CMap program ) ]");
    b.Add("<< /Type /Catalog >>");
    MemoryDoc doc(b.Build("/Root 5 0 R"));
    Type1Font font(doc.Obj(1));
    struct Case {
        uint32_t code;
        int32_t room;
        bool use_tounicode;
        std::u16string expected;
        bool known;
    } cases[] = {
        {0x41, 4, true, u"X", true},        {0x41, 4, false, u"A", true},
        {0x42, 4, true, u"a", true}, // U+F761 folded onto its ordinary letter
        {0x43, 4, true, u"ffl", true},      {0x43, 2, true, u"ff", true}, // cut to the room
        {0x44, 4, true, u"D", true},      // the CMap lacks it: the encoding's name
        {0x05, 4, true, u"\u0005", true}, // neither knows it: the code itself
        {0x05, 4, false, u"\uE005", false}, {0x141, 4, true, u"\uFFFD", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " room " + std::to_string(c.room));
        char16_t out[8] = {};
        uint32_t count = 0;
        EXPECT_EQ(c.known, font.MapToUnicode(c.code, out, c.room, count, c.use_tounicode));
        EXPECT_EQ(c.expected, std::u16string(out, count));
    }
    // A ToUnicode stream that does not parse is left out.
    Type1Font broken(doc.Obj(3));
    // LoadToUnicode() reports the failure without raising, and code 0x41 then falls through to the
    // encoding's A.
    EXPECT_FALSE(broken.LoadToUnicode());
    EXPECT_EQ(u"A", Unicode(broken, 0x41, 4));
}

// Every room must give what the mapping rules give for it, whichever room comes first: an
// answer cut to a small room never stands for a larger one.
TEST_F(SimpleFontTest, AnswersOfEveryRoomInAnyOrder) {
    PdfBuilder b;
    // The differences start at 68 (0x44), so the four names belong to codes 0x44 to 0x47, right
    // after the three codes the CMap covers.
    b.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Foo /Widths [1] /ToUnicode 2 0 R "
          "/FontDescriptor 3 0 R "
          "/Encoding << /Differences [68 /T_h_e_r_e /a_b_c_d_zzqq /u1F600 /a_b_c_d] >> >>");
    b.AddStream("", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                    "1 begincodespacerange <00> <FF> endcodespacerange\n"
                    "3 beginbfchar <41> <00410042004300440045> <42> <005700580059005A>\n"
                    "<43> <F7610062> endbfchar\nendcmap end end\n");
    b.Add("<< /Type /FontDescriptor /Flags 32 >>");
    b.Add("<< /Type /Catalog >>");
    MemoryDoc doc(b.Build("/Root 4 0 R"));
    struct Case {
        uint32_t code;
        std::u16string by_room[6]; // rooms 1 to 6; a private-use answer is unknown
    } cases[] = {
        {0x41, {u"A", u"AB", u"ABC", u"ABCD", u"ABCDE", u"ABCDE"}}, // cut to the room
        {0x42, {u"W", u"WX", u"WXY", u"WXYZ", u"WXYZ", u"WXYZ"}},
        {0x43, {u"a", u"a", u"a", u"a", u"a", u"a"}}, // U+F761 folded, the rest dropped
        {0x44, {u"T", u"Th", u"The", u"Ther", u"There", u"There"}},
        // The fifth part names no character: known only while it is cut away.
        {0x45, {u"a", u"ab", u"abc", u"abcd", u"\uE045", u"\uE045"}},
        // A pair is never cut in half.
        {0x46,
         {u"\uE046", u"\U0001F600", u"\U0001F600", u"\U0001F600", u"\U0001F600",
          u"\U0001F600"}},
        {0x47, {u"a", u"ab", u"abc", u"abcd", u"abcd", u"abcd"}},
    };
    // A new font for each direction keeps answers of the rising run from helping the falling one,
    // in which room 6 is asked first and room 1 last.
    for (const bool rising : {true, false}) {
        Type1Font font(doc.Obj(1));
        for (const Case& c : cases) {
            for (int i = 0; i < 6; ++i) {
                const int32_t room = rising ? i + 1 : 6 - i;
                const std::u16string& expected = c.by_room[room - 1];
                SCOPED_TRACE(std::to_string(c.code) + " room " + std::to_string(room));
                bool known = false;
                EXPECT_EQ(expected, Unicode(font, c.code, room, &known));
                // The first unit alone tells the fallback from a real answer. U+1F600 starts with
                // the surrogate 0xD83D, which lies below 0xE000 and so counts as known.
                EXPECT_EQ(expected[0] < 0xE000 || expected[0] > 0xF8FF, known);
            }
        }
    }
}

// This font has no ToUnicode map, so code 5, which has no name either, is not passed through as
// itself but becomes U+E005. Code 300 lies outside 0 to 255 and gets U+FFFD, not a private-use
// value.
TEST_F(SimpleFontTest, CodesWithoutUnicode) {
    MemoryDoc doc(OneNameFile("A"));
    Type1Font font(doc.Obj(1));
    bool known = true;
    EXPECT_EQ(u"\uFFFD", Unicode(font, 300, 4, &known));
    EXPECT_FALSE(known);
    EXPECT_EQ(u"\uE005", Unicode(font, 5, 4, &known));
    EXPECT_FALSE(known);
    // With no room at all the call fails and writes nothing: neither the buffer nor `count`
    // changes, so `count` means something afterwards only if the caller set it before.
    char16_t out[1] = {u'z'};
    uint32_t count = 7;
    EXPECT_FALSE(font.MapToUnicode(65, out, 0, count, true));
    EXPECT_EQ(u'z', out[0]);
    EXPECT_EQ(7u, count);
}

// Without /Widths, a standard font takes its widths from the built-in metrics. Codes 0, 9 and 13
// answer with the width of the space, 278 in Helvetica, while code 1 gets 0. A code beyond 255
// also gets 0 and does not raise.
TEST_F(SimpleFontTest, StandardFontWidthsWithoutAWidthsArray) {
    struct Case {
        const char* base_font;
        int code;
        double width;
    } cases[] = {
        {"Helvetica", 32, 278},   {"Helvetica", 65, 667}, {"Helvetica", 0, 278},
        {"Helvetica", 9, 278},    {"Helvetica", 13, 278}, {"Helvetica", 1, 0},
        {"Times-Roman", 32, 250}, {"Courier", 32, 600},   {"Courier", 200, 600},
        {"Helvetica", 300, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.base_font) + " " + std::to_string(c.code));
        MemoryDoc doc(Type1File(std::string("/BaseFont /") + c.base_font, false));
        Type1Font font(doc.Obj(1));
        EXPECT_DOUBLE_EQ(c.width, font.GetWidth(c.code));
    }
}

TEST_F(SimpleFontTest, WidthsArray) {
    // Entry i of /Widths belongs to code /FirstChar + i, so ten entries from 32 reach code 41.
    // Code 42 is within /LastChar but past the end of the array and takes /MissingWidth, as does
    // 31 below the range. The maximum counts the missing width too, which is why it is 111 and not
    // 10.
    MemoryDoc doc(Type1File("/BaseFont /Foo /FirstChar 32 /LastChar 126 "
                            "/Widths [1 2 3 4 5 6 7 8 9 10]"));
    Type1Font font(doc.Obj(1));
    EXPECT_DOUBLE_EQ(1, font.GetWidth(32));
    EXPECT_DOUBLE_EQ(10, font.GetWidth(41));
    EXPECT_DOUBLE_EQ(111, font.GetWidth(42)) << "the missing width";
    EXPECT_DOUBLE_EQ(111, font.GetWidth(31));
    EXPECT_DOUBLE_EQ(111, font.GetMaxWidth());

    // Negative widths are kept as given, but the maximum does not fall below 0, although each code
    // here has -1, -2 or -5.
    MemoryDoc negative(Type1File("/BaseFont /Foo /FirstChar 0 /LastChar 255 /Widths [-1 -2]", true,
                                 "/Flags 32 /MissingWidth -5"));
    Type1Font all_negative(negative.Obj(1));
    EXPECT_DOUBLE_EQ(-2, all_negative.GetWidth(1));
    EXPECT_DOUBLE_EQ(0, all_negative.GetMaxWidth());
    // An empty array is accepted, unlike an absent one, and leaves code 3 with the missing width.
    MemoryDoc empty(Type1File("/BaseFont /Foo /FirstChar 3 /LastChar 9 /Widths []"));
    EXPECT_DOUBLE_EQ(111, Type1Font(empty.Obj(1)).GetWidth(3));
}

// /FirstChar and /LastChar are both checked against 0 to 255, and a /LastChar too large for a
// 64-bit integer is still reported as out of range. The last case has a descriptor with
// /MissingWidth, which does not make up for an absent /Widths array when the base font is not a
// standard one.
TEST_F(SimpleFontTest, WidthErrors) {
    struct Case {
        const char* entries;
        const char* cond;
        const char* message;
    } cases[] = {
        {"/BaseFont /Foo /FirstChar 300 /Widths [1]",
         "first_char>=0 && first_char<256 && last_char>=0 && last_char<256",
         "Font has invalid advance widths."},
        {"/BaseFont /Foo /FirstChar -1 /Widths [1]",
         "first_char>=0 && first_char<256 && last_char>=0 && last_char<256",
         "Font has invalid advance widths."},
        {"/BaseFont /Foo /LastChar 99999999999999999999 /Widths [1]",
         "first_char>=0 && first_char<256 && last_char>=0 && last_char<256",
         "Font has invalid advance widths."},
        {"/BaseFont /Foo", "m_base14_type != Font::e_null",
         "Non-standard font is missing 'Widths' array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        MemoryDoc doc(Type1File(c.entries));
        EXPECT_RAISES(Type1Font font(doc.Obj(1)), c.cond, c.message);
    }
    // Width entries must be numbers; the name /W raises from the number conversion while the font
    // is constructed.
    MemoryDoc bad_width(Type1File("/BaseFont /Foo /FirstChar 0 /LastChar 0 /Widths [/W]"));
    EXPECT_RAISES_MSG(Type1Font font(bad_width.Obj(1)),
                      "GetNumber() can't be invoked on Obj of this type.");
}

// TEST rather than TEST_F leaves out the fixture that provides the library. Helvetica has no
// /Widths here, so the constructor needs the built-in widths and raises when they have not been
// set up.
TEST(SimpleFontWithoutLibraryTest, StandardWidthsNeedTheLibrary) {
    MemoryDoc doc(Type1File("/BaseFont /Helvetica", false));
    EXPECT_RAISES(Type1Font font(doc.Obj(1)), "builtinFont->widths != 0",
                  "Quillo is not initialized");
}

} // namespace
} // namespace plx::PDF::Fnt
