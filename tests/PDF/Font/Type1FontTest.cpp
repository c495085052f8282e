/*
 * Checks how a Type 1 font gathers its metrics, encoding, Unicode values and outlines from the
 * record of a standard font, from a descriptor and from an embedded program. BareFile writes fonts
 * without a descriptor, which then need a standard name, and DescribedType1File adds a descriptor
 * and, on request, a program. The font is object 1 in both. The tests construct Type1Font or
 * MMType1Font directly, so the choice of a class by /Subtype plays no part here.
 */
#include "PDF/Font/Type1Font.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PDF/Font/FontTestSupport.h"
#include "SDF/DocImpl.h"
#include "Support/PdfBuilder.h"
#include "Support/Raises.h"

namespace plx::PDF::Fnt {
namespace {

using test::LibraryTest;
using test::MemoryDoc;
using test::PdfBuilder;
using test::ReadFontFixture;

// An absolute path on the host, unlike the fixtures: NimbusSans-Regular.t1 has to be installed
// there for the test of a named encoding to pass.
constexpr const char* kUrwFolder = "/usr/share/fonts/type1/urw-base35/";

// A file that cannot be opened gives an empty string and raises nothing, since the iterators are
// then at their end at once. Binary mode keeps the bytes of the program unchanged.
std::string ReadUrwProgram(const char* stem) {
    std::ifstream in(std::string(kUrwFolder) + stem + ".t1", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A Type 1 font (object 1) with `entries`, a descriptor with `descriptor_entries` and, when
// `program` is not empty, the program as object 3 under `program_key`.
std::string DescribedType1File(const std::string& entries, const std::string& descriptor_entries,
                      const std::string& program = "", const std::string& program_key = "",
                      const std::string& program_entries = "") {
    PdfBuilder b;
    b.Add("<< /Type /Font " + entries + " /FontDescriptor 2 0 R >>");
    std::string descriptor = "<< /Type /FontDescriptor " + descriptor_entries;
    // The key alone decides whether the descriptor points to the program, whatever the program
    // holds. The stream is added in either case, so that the catalog stays object 4, as the root
    // below expects.
    if (!program_key.empty()) descriptor += " /" + program_key + " 3 0 R";
    b.Add(descriptor + " >>");
    b.AddStream(program_entries, program);
    b.Add("<< /Type /Catalog >>");
    return b.Build("/Root 4 0 R");
}

// A font without descriptor.
std::string BareFile(const std::string& entries) {
    PdfBuilder b;
    b.Add("<< /Type /Font " + entries + " >>");
    b.Add("<< /Type /Catalog >>");
    return b.Build("/Root 2 0 R");
}

class Type1FontTest : public LibraryTest {};

TEST_F(Type1FontTest, StandardFontWithoutDescriptorTakesItsRecord) {
    MemoryDoc doc(BareFile("/Subtype /Type1 /BaseFont /Helvetica"));
    Type1Font font(doc.Obj(1));
    EXPECT_EQ(Font::e_helvetica, font.GetBase14Type());
    EXPECT_DOUBLE_EQ(718, font.GetAscent());
    EXPECT_DOUBLE_EQ(-207, font.GetDescent());
    EXPECT_TRUE(font.GetBBox().Equals(Rect(-166, -225, 1000, 931)));
    // Code 39 tells the encodings apart: StandardEncoding has quoteright there, WinAnsiEncoding
    // has quotesingle.
    EXPECT_STREQ("quoteright", font.GetEncoding()[39]) << "StandardEncoding";
    EXPECT_FALSE(font.IsEmbedded());
    // Standard metrics do not bring outlines: without a program there is no glyph index to give.
    // The 9 shows that the failed call still writes 0.
    uint32_t gid = 9;
    EXPECT_FALSE(font.GetGlyphIndex(65, gid));
    EXPECT_EQ(0u, gid);

    // This name is not one of the standard fourteen but is accepted as an alias, so the metrics
    // come from the Times-Roman record: ascent 683 and a space 250 wide.
    MemoryDoc alias(BareFile("/Subtype /Type1 /BaseFont /TimesNewRomanPSMT"));
    Type1Font times(alias.Obj(1));
    EXPECT_EQ(Font::e_times_roman, times.GetBase14Type());
    EXPECT_DOUBLE_EQ(683, times.GetAscent());
    EXPECT_DOUBLE_EQ(250, times.GetWidth(32));

    MemoryDoc unknown(BareFile("/Subtype /Type1 /BaseFont /Foo"));
    // /Foo matches no standard record, and without a descriptor there is no other source of
    // metrics, so the constructor refuses the font.
    EXPECT_RAISES(Type1Font font(unknown.Obj(1)), "m_base14_type != Font::e_null",
                  "Non-standard font is missing the descriptor");
}

TEST_F(Type1FontTest, StandardFontWithoutDescriptorIsSerifByItsFace) {
    // In the last two cases the flags contradict the name. 32 leaves the serif bit, value 2, clear
    // for a Times face, and 34 = 32 + 2 sets it for Helvetica.
    struct Case {
        std::string file;
        bool serif;
    } cases[] = {
        {BareFile("/Subtype /Type1 /BaseFont /Times-Roman"), true},
        {BareFile("/Subtype /Type1 /BaseFont /Times-BoldItalic"), true},
        {BareFile("/Subtype /Type1 /BaseFont /Courier"), true},
        {BareFile("/Subtype /Type1 /BaseFont /Helvetica"), false},
        {BareFile("/Subtype /Type1 /BaseFont /Symbol"), false},
        // A descriptor's flags speak for the font, whatever its name.
        {DescribedType1File("/Subtype /Type1 /BaseFont /Times-Roman", "/Flags 32"), false},
        {DescribedType1File("/Subtype /Type1 /BaseFont /Helvetica", "/Flags 34"), true},
    };
    for (const Case& c : cases) {
        MemoryDoc doc(c.file);
        Type1Font font(doc.Obj(1));
        SCOPED_TRACE(font.GetName());
        EXPECT_EQ(c.serif, font.IsSerif());
    }
}

TEST_F(Type1FontTest, SymbolKeepsItsBuiltInEncodingUnderDifferences) {
    MemoryDoc doc(BareFile("/Subtype /Type1 /BaseFont /Symbol /Encoding << /BaseEncoding "
                           "/WinAnsiEncoding /Differences [98 /gamma] >>"));
    Type1Font font(doc.Obj(1));
    // WinAnsiEncoding would put the letter a at 0x61, so alpha shows that the named base encoding
    // is set aside for Symbol. The /Differences entry still counts: 98 is 0x62, where Symbol
    // itself has beta.
    EXPECT_STREQ("alpha", font.GetEncoding()[0x61]);
    EXPECT_STREQ("gamma", font.GetEncoding()[0x62]);
    char16_t out[2];
    uint32_t count = 0;
    EXPECT_TRUE(font.MapToUnicode(0x61, out, 2, count, true));
    EXPECT_EQ(u'\u03B1', out[0]);

    // The glyph names of ZapfDingbats, such as a1, say nothing about the character, so this checks
    // that they too lead to Unicode.
    MemoryDoc dingbats(BareFile("/Subtype /Type1 /BaseFont /ZapfDingbats"));
    Type1Font zapf(dingbats.Obj(1));
    EXPECT_TRUE(zapf.MapToUnicode(0x21, out, 2, count, true)); // "a1"
    EXPECT_EQ(u'\u2701', out[0]);
}

TEST_F(Type1FontTest, EmbeddedProgramGivesItsOwnEncoding) {
    // The dictionary has no /Encoding, which leaves the names to the program. /Widths is as short
    // as it can be and covers code 0 alone, so the width checked at the end must come from
    // elsewhere.
    MemoryDoc doc(DescribedType1File("/Subtype /Type1 /BaseFont /ABCDEF+Helvetica /FirstChar 0 "
                            "/LastChar 0 /Widths [0]",
                            "/Flags 4", ReadFontFixture("BoxType1.pfa"), "FontFile"));
    Type1Font font(doc.Obj(1));
    EXPECT_TRUE(font.IsEmbedded());
    EXPECT_EQ(Font::e_null, font.GetBase14Type()) << "a subset tag hides the standard name";
    // These names are the program's own: B sits at 97, and 66, where StandardEncoding has B, has
    // no name.
    EXPECT_STREQ("A", font.GetEncoding()[65]);
    EXPECT_STREQ("B", font.GetEncoding()[97]);
    EXPECT_EQ(nullptr, font.GetEncoding()[66]);
    uint32_t gid = 0;
    ASSERT_TRUE(font.GetGlyphIndex(97, gid));
    EXPECT_EQ(3u, gid);
    EXPECT_RAISES(font.GetGlyphIndex(300, gid), "char_code<256", "Invalid charcode");
    // With a program loaded, a code without a name still succeeds and gives glyph 0. A font
    // without a program returns false for the same call.
    ASSERT_TRUE(font.GetGlyphIndex(66, gid));
    EXPECT_EQ(0u, gid) << "a code without glyph name is .notdef";
    std::vector<uint8_t> ops;
    std::vector<double> pts;
    EXPECT_TRUE(font.GetGlyphPath(97, ops, pts, true, nullptr, false, nullptr));
    // One move, four lines and a close. The close takes no point, so five points make the ten
    // numbers below.
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 2, 2, 2, 6}), ops);
    EXPECT_EQ((std::vector<double>{50, 0, 50, -700, 450, -700, 450, 0, 50, 0}), pts);
    EXPECT_EQ(1000, font.GetUnitsPerEm());
    EXPECT_EQ("BoxType1", font.GetFamilyName());
    // The 500 is the advance stored in the program, since /Widths says nothing about code 97.
    EXPECT_DOUBLE_EQ(500, font.GetBuiltInWidth(97));
}

TEST_F(Type1FontTest, EmbeddedProgramWithANamedEncoding) {
    MemoryDoc doc(DescribedType1File("/Subtype /Type1 /BaseFont /NimbusSans-Regular /Encoding "
                            "/WinAnsiEncoding /FirstChar 0 /LastChar 0 /Widths [0]",
                            "/Flags 32", ReadUrwProgram("NimbusSans-Regular"), "FontFile"));
    Type1Font font(doc.Obj(1));
    uint32_t gid_e = 0, gid_A = 0;
    // WinAnsiEncoding turns 0xE9 into eacute, and the glyph is then found by that name. The exact
    // index depends on the installed program, so the test asks only that it is not 0 and differs
    // from the index of A.
    ASSERT_TRUE(font.GetGlyphIndex(0xE9, gid_e));
    ASSERT_TRUE(font.GetGlyphIndex(0x41, gid_A));
    EXPECT_NE(0u, gid_e);
    EXPECT_NE(gid_e, gid_A);
    EXPECT_EQ(667, font.GetGlyphNameWidth("A"));
    // The same glyph is reached by name and by code, so both widths must agree. /Widths covers
    // only code 0 and cannot be the source.
    EXPECT_DOUBLE_EQ(667, font.GetBuiltInWidth(0x41));
}

TEST_F(Type1FontTest, CffProgramAndTheCffTest) {
    MemoryDoc doc(DescribedType1File("/Subtype /Type1 /BaseFont /Box /Encoding /WinAnsiEncoding "
                            "/FirstChar 65 /LastChar 66 /Widths [700 600]",
                            "/Flags 32", ReadFontFixture("BoxCFF.cff"), "FontFile3",
                            "/Subtype /Type1C"));
    Type1Font font(doc.Obj(1));
    EXPECT_TRUE(font.IsCFF());
    std::vector<uint8_t> ops;
    std::vector<double> pts;
    ASSERT_TRUE(font.GetGlyphPath(0x41, ops, pts, false, nullptr, false, nullptr));
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 2, 2, 2, 6}), ops);
    const std::vector<double> box = {50, 0, 50, -700, 650, -700, 650, 0, 50, 0};
    // The loop below indexes pts by the length of box, so a difference in size has to stop the
    // test here.
    ASSERT_EQ(box.size(), pts.size());
    for (size_t i = 0; i < box.size(); ++i) EXPECT_NEAR(box[i], pts[i], 1e-9) << i;

    struct Case {
        const char* key;
        const char* subtype;
        bool cff;
    } cases[] = {
        {"FontFile3", "/Subtype /Type1C", true},
        {"FontFile3", "/Subtype /CIDFontType0C", true},
        {"FontFile3", "/Subtype /OpenType", false},
        {"FontFile", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + c.subtype);
        // The program is the single byte x, which no parser could accept, so IsCFF must answer
        // from the descriptor's key and the stream's /Subtype. Helvetica is a standard name, so
        // these fonts build without /Widths.
        MemoryDoc kind(
            DescribedType1File("/Subtype /Type1 /BaseFont /Helvetica", "/Flags 32", "x", c.key, c.subtype));
        EXPECT_EQ(c.cff, Type1Font(kind.Obj(1)).IsCFF());
    }
    MemoryDoc none(BareFile("/Subtype /Type1 /BaseFont /Helvetica"));
    EXPECT_FALSE(Type1Font(none.Obj(1)).IsCFF());
}

TEST_F(Type1FontTest, UnreadableProgramFallsBackWithoutLosingTheFont) {
    MemoryDoc doc(DescribedType1File("/Subtype /Type1 /BaseFont /Foo /Encoding << /Differences [65 /B] >> "
                            "/FirstChar 0 /LastChar 0 /Widths [0]",
                            "/Flags 32", std::string(500, '%'), "FontFile"));
    // The level is set before the font is built, so that an issue met while loading 500 percent
    // signs as a program is on record when 321 is looked up below.
    doc.Doc().GetImpl()->SetIssueLevel(1);
    Type1Font font(doc.Obj(1));
    EXPECT_FALSE(font.IsEmbedded());
    // StandardEncoding has A at 65, so B proves that the difference was applied. 67 is not among
    // the differences and gets its C from the filling.
    EXPECT_STREQ("B", font.GetEncoding()[65]);
    EXPECT_STREQ("C", font.GetEncoding()[67]) << "empty encoding filled by the differences step";
    EXPECT_TRUE(doc.Doc().GetImpl()->GetIssueRecorder().HasIssue(321));
    uint32_t gid = 1;
    // A program that could not be read counts as none: the lookup fails and clears gid.
    EXPECT_FALSE(font.GetGlyphIndex(65, gid));
    EXPECT_EQ(0u, gid);
}

TEST_F(Type1FontTest, MultipleMasterIsAType1FontOfAnotherKind) {
    MemoryDoc doc(BareFile("/Subtype /MMType1 /BaseFont /Courier"));
    // Courier is a standard name, so this kind too builds without a descriptor and takes its width
    // of 600 from the record.
    MMType1Font font(doc.Obj(1));
    EXPECT_EQ(Font::e_MMType1, font.GetType());
    EXPECT_DOUBLE_EQ(600, font.GetWidth(65));
}

} // namespace
} // namespace plx::PDF::Fnt
