/*
 * Checks how the glyphs of an embedded TrueType program are reached from one-byte codes, and what
 * a font does without a usable program. The route depends on the descriptor flags, the /Encoding
 * entry and the character maps in the program, so the cases build PDFs from fixture fonts with
 * different mixes of these and compare glyph indices. Building the code table can also fill in
 * glyph names, which the Unicode mapping then uses. With no program, or one that cannot be read,
 * the font has WinAnsiEncoding names and gives no glyph index.
 */
#include "PDF/Font/TrueTypeFont.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "PDF/Font/FontTestSupport.h"
#include "Support/PdfBuilder.h"
#include "Support/Raises.h"

namespace plx::PDF::Fnt {
namespace {

using test::LibraryTest;
using test::MemoryDoc;
using test::PdfBuilder;
using test::ReadFontFixture;

// Glyph indices of the text fixtures (TextUnicode, TextUnicodeMac, Disagree, NamesOnly).
constexpr uint32_t kA = 2, kB = 3, kEacute = 4, kEllipsis = 5, kOmega = 6;
// Glyph indices of SymbolF0.
constexpr uint32_t kBullseye = 1, kStar = 2;

// An embedded TrueType font (object 1) with `entries` and descriptor flags `flags`.
std::string TrueTypeFile(const std::string& fixture, const std::string& entries, int flags) {
    // /Box is not a standard font, so the descriptor has to be there for the constructor to
    // succeed. The references are fixed numbers, so the objects must be added in this order: font,
    // descriptor, program, catalog.
    PdfBuilder b;
    b.Add("<< /Type /Font /Subtype /TrueType /BaseFont /Box " + entries +
          " /FirstChar 0 /LastChar 0 /Widths [0] /FontDescriptor 2 0 R >>");
    b.Add("<< /Type /FontDescriptor /Flags " + std::to_string(flags) + " /FontFile2 3 0 R >>");
    b.AddStream("", ReadFontFixture(fixture));
    b.Add("<< /Type /Catalog >>");
    return b.Build("/Root 4 0 R");
}

uint32_t Glyph(TrueTypeFont& font, uint32_t code) {
    // The start value is no glyph index of the fixtures, so a call that leaves it unwritten shows
    // up as a mismatch. Glyph 0 is a valid answer here, because a code without a glyph still
    // returns true.
    uint32_t gid = 0xDEAD;
    EXPECT_TRUE(font.GetGlyphIndex(code, gid)) << code;
    return gid;
}

class TrueTypeFontTest : public LibraryTest {};

// The glyph index reveals which map was used. Disagree.ttf gives kA for 0x41 through its Unicode
// map and kB through its Mac map. Code 0x8E is eacute in MacRomanEncoding, so the Unicode path
// finds kEacute for it in TextUnicode.ttf, while the Mac map of Disagree.ttf leads to kOmega. In
// the symbolic font, code 0x41 is found at 0xF041.
TEST_F(TrueTypeFontTest, CharacterMapChoice) {
    struct Case {
        const char* name;
        const char* fixture;
        const char* entries;
        int flags;
        std::vector<std::pair<uint32_t, uint32_t>> glyphs; // code, glyph
    } cases[] = {
        {"symbolic, (3,0) only: codes at F0xx",
         "SymbolF0.ttf",
         "",
         4,
         {{0x41, kBullseye}, {0x42, kStar}, {0x43, 0}}},
        {"WinAnsi through the Unicode map",
         "Disagree.ttf",
         "/Encoding /WinAnsiEncoding",
         32,
         {{0x41, kA}, {0xE9, kEacute}, {0x85, kEllipsis}}},
        {"MacRoman with a Mac map takes the Mac path",
         "Disagree.ttf",
         "/Encoding /MacRomanEncoding",
         32,
         {{0x41, kB}, {0x8E, kOmega}}},
        {"MacRoman without a Mac map takes the Unicode path",
         "TextUnicode.ttf",
         "/Encoding /MacRomanEncoding",
         32,
         {{0x8E, kEacute}, {0x41, kA}}},
        {"differences without a base encoding: Unicode path",
         "Disagree.ttf",
         "/Encoding << /Differences [65 /ellipsis] >>",
         32,
         {{0x41, kEllipsis}}},
        {"a name of U+22EF finds U+2026",
         "TextUnicode.ttf",
         "/Encoding << /Differences [65 /uni22EF] >>",
         32,
         {{0x41, kEllipsis}}},
        // Eacutesmall is U+F7E9, remapped to U+00E9 before the map is asked.
        {"a private-use name finds its ordinary letter",
         "TextUnicode.ttf",
         "/Encoding << /Differences [65 /Eacutesmall] >>",
         32,
         {{0x41, kEacute}}},
        {"symbolic font with a named encoding uses the Unicode map",
         "Disagree.ttf",
         "/Encoding /MacRomanEncoding",
         4,
         {{0x41, kA}}},
        // FreeType makes a Unicode map from the glyph names of a program without one.
        {"no character map: the glyph names",
         "NamesOnly.ttf",
         "/Encoding /WinAnsiEncoding",
         32,
         {{0x42, kB}, {0xE9, kEacute}, {0x85, kEllipsis}, {0x43, 0}}},
        {"no encoding, not symbolic: the Unicode map by code",
         "Disagree.ttf",
         "",
         32,
         {{0x41, kA}, {0xE9, kEacute}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryDoc doc(TrueTypeFile(c.fixture, c.entries, c.flags));
        TrueTypeFont font(doc.Obj(1));
        for (const auto& [code, glyph] : c.glyphs) EXPECT_EQ(glyph, Glyph(font, code)) << code;
    }
}

TEST_F(TrueTypeFontTest, GlyphIndexRange) {
    MemoryDoc doc(TrueTypeFile("TextUnicode.ttf", "/Encoding /WinAnsiEncoding", 32));
    TrueTypeFont font(doc.Obj(1));
    // Code 256 fails and resets the index to 0. A code within the range that has no glyph, such as
    // 0x7E, also gives 0 but succeeds, so the result tells the two apart.
    uint32_t gid = 7;
    EXPECT_FALSE(font.GetGlyphIndex(256, gid));
    EXPECT_EQ(0u, gid);
    EXPECT_TRUE(font.GetGlyphIndex(0x7E, gid));
    EXPECT_EQ(0u, gid);
}

TEST_F(TrueTypeFontTest, CodesGetNamesFromTheTableBuild) {
    // No encoding at all: the Unicode path names the codes it finds glyphs for, and the
    // codes mean the characters of those names, symbolic font or not.
    for (const int flags : {32, 4}) {
        SCOPED_TRACE(flags);
        MemoryDoc doc(TrueTypeFile("TextUnicode.ttf", "", flags));
        TrueTypeFont font(doc.Obj(1));
        // The glyph lookup comes before GetEncoding() is read, so the table exists by then,
        // whichever of the two calls would build it.
        EXPECT_EQ(kB, Glyph(font, 0x42));
        EXPECT_STREQ("B", font.GetEncoding()[0x42]);
        EXPECT_STREQ("eacute", font.GetEncoding()[0xE9]);
        for (const auto& [code, unit] : {std::pair{0x42u, u'B'}, std::pair{0xE9u, u'\u00E9'}}) {
            char16_t out[2] = {};
            uint32_t count = 0;
            EXPECT_TRUE(font.MapToUnicode(code, out, 2, count, true)) << code;
            EXPECT_EQ(unit, out[0]) << code;
        }
    }
}

TEST_F(TrueTypeFontTest, OutlineOfACodeInDesignUnits) {
    MemoryDoc doc(TrueTypeFile("TextUnicode.ttf", "/Encoding /WinAnsiEncoding", 32));
    Font font(doc.Obj(1));
    EXPECT_EQ(Font::e_TrueType, font.GetType());
    std::vector<uint8_t> ops;
    std::vector<double> pts;
    uint32_t gid = 0;
    ASSERT_TRUE(font.GetGlyphPath(0x42, ops, pts, false, nullptr, false, &gid));
    EXPECT_EQ(kB, gid);
    // The points stay in the font's own units, 2048 to the em, and y is negative in this form. The
    // box is 1100 wide (100 to 1200) and 1400 high, and its first point is repeated at the end to
    // close it.
    EXPECT_EQ((std::vector<double>{100, 0, 100, -1400, 1200, -1400, 1200, 0, 100, 0}), pts);
    EXPECT_EQ(2048, font.GetUnitsPerEm());
}

// Arial,Bold counts as Helvetica-Bold, so it can do without a descriptor and widths and gets the
// standard metrics. It has no embedded program, hence no glyph index even for A. Verdana matches
// no standard font, and its constructor raises.
TEST_F(TrueTypeFontTest, WithoutDescriptor) {
    PdfBuilder b;
    b.Add("<< /Type /Font /Subtype /TrueType /BaseFont /Arial,Bold >>");
    b.Add("<< /Type /Font /Subtype /TrueType /BaseFont /Verdana >>");
    b.Add("<< /Type /Catalog >>");
    MemoryDoc doc(b.Build("/Root 3 0 R"));
    TrueTypeFont arial(doc.Obj(1));
    EXPECT_EQ(Font::e_helvetica_bold, arial.GetBase14Type());
    EXPECT_DOUBLE_EQ(718, arial.GetAscent());
    EXPECT_DOUBLE_EQ(278, arial.GetWidth(32));
    EXPECT_STREQ("Euro", arial.GetEncoding()[0x80]) << "WinAnsiEncoding";
    uint32_t gid = 0;
    EXPECT_FALSE(arial.GetGlyphIndex(65, gid));
    EXPECT_RAISES_IN(TrueTypeFont verdana(doc.Obj(2)), "m_base14_type != Font::e_null",
                     "Non-standard font is missing the descriptor",
                     "plx::PDF::Fnt::TrueTypeFont::TrueTypeFont");
}

// A program that cannot be read does not make the constructor raise. The font counts as not
// embedded, and a glyph lookup returns false with the index reset from 3 to 0.
TEST_F(TrueTypeFontTest, UnreadableProgramFallsBackToWinAnsi) {
    PdfBuilder b;
    b.Add("<< /Type /Font /Subtype /TrueType /BaseFont /Box /FirstChar 0 /LastChar 0 "
          "/Widths [0] /FontDescriptor 2 0 R >>");
    b.Add("<< /Type /FontDescriptor /Flags 32 /FontFile2 3 0 R >>");
    b.AddStream("", "not a font program");
    b.Add("<< /Type /Catalog >>");
    MemoryDoc doc(b.Build("/Root 4 0 R"));
    TrueTypeFont font(doc.Obj(1));
    EXPECT_FALSE(font.IsEmbedded());
    EXPECT_STREQ("Euro", font.GetEncoding()[0x80]);
    uint32_t gid = 3;
    EXPECT_FALSE(font.GetGlyphIndex(0x41, gid));
    EXPECT_EQ(0u, gid);
}

} // namespace
} // namespace plx::PDF::Fnt
