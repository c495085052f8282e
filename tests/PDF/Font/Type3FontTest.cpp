/*
 * Checks Type 3 fonts, whose glyphs are content streams found in two steps: the encoding turns a
 * code into a name, and /CharProcs turns the name into a stream. Type3File writes a font with two
 * such streams, and kFont holds the matrix, box, encoding and widths that several tests share.
 * Unicode lookup uses the names too but needs no procedure. Other tests cover unreadable objects,
 * encodings without names, and operations that need a font program and are refused.
 */
#include "PDF/Font/Type3Font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PDF/Font/FontTestSupport.h"
#include "Support/PdfBuilder.h"
#include "Support/Raises.h"

namespace plx::PDF::Fnt {
namespace {

using test::MemoryDoc;
using test::PdfBuilder;

// A Type 3 font (object 1) with glyph procedures for "boxA" (object 2) and "stickB"
// (object 3) and the further `entries`.
std::string Type3File(const std::string& entries) {
    // The order of the additions fixes the numbers: the font is 1, the two procedures are 2 and 3,
    // and the catalog is the 4 named as root.
    PdfBuilder b;
    b.Add("<< /Type /Font /Subtype /Type3 /CharProcs << /boxA 2 0 R /stickB 3 0 R >> " + entries +
          " >>");
    b.AddStream("", "0 0 100 100 re f");
    b.AddStream("", "0 0 10 100 re f");
    b.Add("<< /Type /Catalog >>");
    return b.Build("/Root 4 0 R");
}

// Numbering in /Differences runs on from 65, so 66 is stickB and 67 is missing, a name without a
// procedure; it restarts at 97. The widths 100, 10 and 50 belong to 65, 66 and 67. The box gives
// its upper right corner first.
const char* kFont = "/FontMatrix [0.01 0 0 0.01 0 0] /FontBBox [10 20 0 0] /Encoding "
                    "<< /Differences [65 /boxA /stickB /missing 97 /glyph97x] >> /FirstChar 65 "
                    "/LastChar 67 /Widths [100 10 50] /Name /Boxes";

TEST(Type3FontTest, GlyphProceduresByCode) {
    MemoryDoc doc(Type3File(kFont));
    Type3Font font(doc.Obj(1));
    // The pointers are compared, so the font has to hand out the document's own stream object and
    // not a copy of it.
    EXPECT_EQ(doc.Obj(2), font.GetType3GlyphStream(65));
    EXPECT_EQ(doc.Obj(3), font.GetType3GlyphStream(66));
    EXPECT_EQ(nullptr, font.GetType3GlyphStream(67)) << "a name that /CharProcs lacks";
    EXPECT_EQ(nullptr, font.GetType3GlyphStream(5)) << "a code without a name";
    // A code without a glyph gives null, but one outside the 256 codes of a simple font raises.
    EXPECT_RAISES_IN(font.GetType3GlyphStream(256), "char_code<256", "Invalid charcode",
                     "plx::PDF::Fnt::Type3Font::GetType3GlyphStream");
}

// An object that cannot be read (its header damaged beyond repair) costs only the glyphs
// that use it: a procedure gives its glyph none, /CharProcs every glyph.
TEST(Type3FontTest, AnUnreadableObjectCostsOnlyItsGlyphs) {
    std::string file = Type3File(kFont);
    // The replacement is as long as the text it replaces, seven characters, so the offsets of the
    // other objects still hold and only object 2 is damaged.
    file.replace(file.find("2 0 obj"), 7, "2 0!obj");
    MemoryDoc doc(file);
    Type3Font font(doc.Obj(1));
    EXPECT_EQ(nullptr, font.GetType3GlyphStream(65));
    EXPECT_EQ(doc.Obj(3), font.GetType3GlyphStream(66));

    // Type3File writes /CharProcs inside the font, so this file is built by hand with the
    // dictionary as object 2. The same damage then takes away the procedures of the whole font.
    PdfBuilder b;
    b.Add("<< /Type /Font /Subtype /Type3 /CharProcs 2 0 R " + std::string(kFont) + " >>");
    b.Add("<< /boxA 3 0 R >>");
    b.AddStream("", "0 0 100 100 re f");
    b.Add("<< /Type /Catalog >>");
    std::string damaged = b.Build("/Root 4 0 R");
    damaged.replace(damaged.find("2 0 obj"), 7, "2 0!obj");
    MemoryDoc no_procs(damaged);
    Type3Font without(no_procs.Obj(1));
    // The constructor accepts a /CharProcs that is present but unreadable, while a missing key
    // makes it raise, as the last test shows.
    EXPECT_EQ(nullptr, without.GetType3GlyphStream(65));
}

TEST(Type3FontTest, MatrixBoxWidthsAndNames) {
    MemoryDoc doc(Type3File(kFont));
    Type3Font font(doc.Obj(1));
    const Common::Matrix2D matrix = font.GetType3FontMatrix();
    EXPECT_DOUBLE_EQ(0.01, matrix.m_a);
    EXPECT_DOUBLE_EQ(0.01, matrix.m_d);
    EXPECT_DOUBLE_EQ(0, matrix.m_b + matrix.m_c + matrix.m_h + matrix.m_v);
    // The corners [10 20 0 0] come back in order, lower left first.
    EXPECT_TRUE(font.GetBBox().Equals(Rect(0, 0, 10, 20)));
    EXPECT_DOUBLE_EQ(10, font.GetWidth(66));
    // There is no /BaseFont and no descriptor here, so /Name answers both calls.
    EXPECT_EQ("Boxes", font.GetName());
    EXPECT_EQ("Boxes", font.GetDescriptorFontName());
    // The font counts as embedded without a font file, because its glyph procedures are part of
    // the document.
    EXPECT_TRUE(font.IsEmbedded());
    EXPECT_TRUE(font.IsSimple());
    EXPECT_FALSE(font.IsCFF());
    EXPECT_TRUE(font.HasGlyphOutline(66));
}

TEST(Type3FontTest, UnicodeFallsBackToTheCode) {
    MemoryDoc doc(Type3File(kFont));
    Type3Font font(doc.Obj(1));
    // Known is false in each case, yet one unit is written. 65 and 97 show as themselves, while 7
    // and 300 are added to 0xE000: 300 is 0x12C and gives 0xE12C. A code above 255 does not raise
    // here, unlike in GetType3GlyphStream.
    struct Case {
        uint32_t code;
        char16_t unit;
        bool known;
    } cases[] = {
        {97, u'a', false},     // a name without Unicode shows as the code
        {7, u'\uE007', false}, // below 32: the private-use substitute
        {300, u'\uE12C', false},
        {65, u'A', false}, // "boxA" has no Unicode either
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        char16_t out[2] = {};
        uint32_t count = 0;
        EXPECT_EQ(c.known, font.MapToUnicode(c.code, out, 2, count, true));
        EXPECT_EQ(1u, count);
        EXPECT_EQ(c.unit, out[0]);
    }
    // The z is a marker: with room for 0 units the call has to leave the buffer as it was.
    char16_t out[1] = {u'z'};
    uint32_t count = 0;
    EXPECT_FALSE(font.MapToUnicode(65, out, 0, count, true));
    EXPECT_EQ(u'z', out[0]);
}

TEST(Type3FontTest, NamesOfTheGlyphListMapAsInAnySimpleFont) {
    // The name wins over the code: 65 would show as A, but Alpha gives U+0391. That /CharProcs has
    // no Alpha does not matter for text.
    MemoryDoc doc(Type3File("/FontMatrix [1 0 0 1 0 0] /Encoding << /Differences [65 /Alpha] >> "
                            "/FirstChar 65 /LastChar 65 /Widths [1]"));
    Type3Font font(doc.Obj(1));
    char16_t out[2] = {};
    uint32_t count = 0;
    EXPECT_TRUE(font.MapToUnicode(65, out, 2, count, true));
    EXPECT_EQ(u'\u0391', out[0]);
}

// A font whose encoding names no glyph reaches no procedure: its codes stand for text, and
// what was wrong is told.
TEST(Type3FontTest, AnEncodingThatNamesNoGlyphDrawsNone) {
    // /Widths is supplied because the constructor refuses a font without it, which would hide what
    // is tested here.
    const std::string widths = " /FirstChar 65 /LastChar 65 /Widths [1]";
    // Four ways to name no glyph: no entry, a null, an unknown encoding name and an empty
    // dictionary. None of them stops the font from being built.
    for (const char* encoding : {"", "/Encoding null", "/Encoding /Bogus", "/Encoding << >>"}) {
        SCOPED_TRACE(encoding);
        MemoryDoc doc(Type3File(encoding + widths));
        Type3Font font(doc.Obj(1));
        EXPECT_TRUE(font.DrawsNoGlyphs());
        EXPECT_EQ(nullptr, font.GetType3GlyphStream(65));
        EXPECT_NE(std::string::npos, font.GetDamage().find("its encoding names no glyph"));
    }
    // The counterpart: a font whose encoding does name glyphs reports an empty damage text.
    MemoryDoc doc(Type3File(kFont));
    Type3Font font(doc.Obj(1));
    EXPECT_FALSE(font.DrawsNoGlyphs());
    EXPECT_EQ("", font.GetDamage());
}

TEST(Type3FontTest, RefusalsAndMissingEntries) {
    MemoryDoc doc(Type3File("/Encoding /WinAnsiEncoding /FirstChar 65 /LastChar 65 /Widths [1]"));
    Type3Font font(doc.Obj(1));
    std::vector<uint8_t> ops;
    std::vector<double> pts;
    // These four calls ask for a font program or for outlines in its units. A Type 3 font has
    // neither, so they raise and return no empty result.
    EXPECT_RAISES_IN(font.GetUnitsPerEm(), "false",
                     "GetUnitsPerEm() can't be applied to Type3 font.",
                     "plx::PDF::Fnt::Type3Font::GetUnitsPerEm");
    EXPECT_RAISES_IN(font.GetGlyphPath(65, ops, pts, false, nullptr, false, nullptr), "false",
                     "GetGlyphPath() can't be applied to Type3 font.",
                     "plx::PDF::Fnt::Type3Font::GetGlyphPath");
    EXPECT_RAISES(font.GetEmbeddedFont(), "false",
                  "GetEmbeddedFont() can't be applied to Type3 font.");
    EXPECT_RAISES(font.GetEmbeddedFontBufSize(), "false",
                  "GetEmbeddedFontBufSize() can't be applied to Type3 font.");
    // Without /FontMatrix glyph space takes the usual thousand units to the unit.
    EXPECT_EQ(plx::Common::Matrix2D(0.001, 0, 0, 0.001, 0, 0), font.GetType3FontMatrix());
    EXPECT_EQ("", font.GetName());

    PdfBuilder b;
    // The matrix and the widths are present, so the missing /CharProcs is the only thing left to
    // complain about.
    b.Add("<< /Type /Font /Subtype /Type3 /FontMatrix [1 0 0 1 0 0] /Widths [1] >>");
    b.Add("<< /Type /Catalog >>");
    MemoryDoc no_procs(b.Build("/Root 2 0 R"));
    EXPECT_RAISES(Type3Font bad(no_procs.Obj(1)), "false",
                  "The dictionary does not contain required key: CharProcs");
    MemoryDoc no_widths(Type3File("/FontMatrix [1 0 0 1 0 0]"));
    // A Type 3 font matches no standard font, so no record can supply widths and the array is
    // required.
    EXPECT_RAISES(Type3Font bad(no_widths.Obj(1)), "m_base14_type != Font::e_null",
                  "Non-standard font is missing 'Widths' array");
}

} // namespace
} // namespace plx::PDF::Fnt
