// Substitutes of fonts without a usable program: the font's own standard font, a system
// font (found by a locator over the fixture fonts of tests/data/FontSupport, drawn on a
// 2048-unit em), and the standard font picked by the flags when no system font is had.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "FontSupport/SystemFontLocator.h"
#include "FontSupport/SystemFontFixture.h"
#include "PDF/Font.h"
#include "PDF/Font/FontTestSupport.h"
#include "PDF/Font/SystemFonts.h"
#include "SDF/Objects/Name.h"
#include "Support/PdfBuilder.h"
#include "Support/Raises.h"

namespace plx::PDF::Fnt {
namespace {

using test::MemoryDoc;

// Object 2: the font dictionary `font`; object 3: a descriptor with `descriptor` entries.
MemoryDoc FontDoc(const std::string& font, const std::string& descriptor = "/Flags 32") {
    test::PdfBuilder b;
    b.Add("<< /Type /Catalog >>");
    b.Add(font);
    b.Add("<< /Type /FontDescriptor /FontName /X /FontBBox [0 0 1000 1000] /ItalicAngle 0 "
          "/Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 " +
          descriptor + " >>");
    return MemoryDoc(b.Build("/Root 1 0 R"));
}

// A Type 1 font without a program; `extra` replaces the one width of the space.
std::string SimpleFontDict(const std::string& base_font,
                       const std::string& extra = "/FirstChar 32 /LastChar 32 /Widths [250]") {
    return "<< /Type /Font /Subtype /Type1 /BaseFont /" + base_font + " /FontDescriptor 3 0 R " +
           extra + " >>";
}

// The descriptor's font name, once the substitute is chosen.
std::string DescriptorName(Font font) {
    font.GetSubstGlyphWidth(u'A');
    SDF::Obj* descriptor = font.InitSubstFontDescriptor();
    return descriptor ? descriptor->Get(SDF::Name(SDF::e_FontName)).Value()->GetName() : "";
}

using FontSubstitutionTest = test::FixtureFontTest;

TEST_F(FontSubstitutionTest, StandardFontsServeThemselvesUnlessTheirGlyphNamesAreForeign) {
    MemoryDoc plain = FontDoc("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    Font helvetica(plain.Obj(2));
    EXPECT_EQ(667, helvetica.GetSubstGlyphWidth(u'A'));
    EXPECT_EQ("Helvetica", DescriptorName(helvetica));

    MemoryDoc standard_names = FontDoc("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                                       "/Encoding << /Differences [65 /B] >> >>");
    EXPECT_EQ("Helvetica", DescriptorName(Font(standard_names.Obj(2))));

    // A glyph name the standard fonts lack: a system font draws (the fixture sans, whose
    // "A" is 1200 of 2048 units wide).
    MemoryDoc foreign = FontDoc("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding "
                                "<< /Differences [65 /uni4E00] >> >>");
    EXPECT_EQ(585, Font(foreign.Obj(2)).GetSubstGlyphWidth(u'A'));

    MemoryDoc symbol = FontDoc("<< /Type /Font /Subtype /Type1 /BaseFont /Symbol /Encoding "
                               "<< /Differences [65 /uni4E00] >> >>");
    EXPECT_EQ("Symbol", DescriptorName(Font(symbol.Obj(2))));
}

TEST_F(FontSubstitutionTest, WithoutASystemFontTheFlagsPickAStandardFont) {
    FontSupport::SetSystemFontLocator(std::make_shared<FontSupport::NullFontLocator>());
    struct Case {
        int flags;
        const char* expected;
    };
    // fixed pitch 1, serif 2, italic 64, force bold 262144, nonsymbolic 32
    const Case cases[] = {{32 | 1 | 64, "Courier-Oblique"},
                          {32 | 1, "Courier"},
                          {32 | 2, "Times-Roman"},
                          {32 | 2 | 64, "Times-Italic"},
                          {32, "Helvetica"},
                          {32 | 64 | 262144, "Helvetica-Oblique"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        MemoryDoc doc = FontDoc(SimpleFontDict("Garamond"), "/Flags " + std::to_string(c.flags));
        Font font(doc.Obj(2));
        EXPECT_EQ(c.expected, DescriptorName(font));
    }
    MemoryDoc doc = FontDoc(SimpleFontDict("Garamond"));
    Font font(doc.Obj(2));
    // No substitute chosen yet: no standard font to describe.
    EXPECT_RAISES(font.InitSubstFontDescriptor(), "false", "The font is not Standard Font");
    EXPECT_EQ(1000, font.GetSubstGlyphWidth(0x4E00)) << "no glyph name";
    EXPECT_EQ(722, font.GetSubstGlyphWidth(u'D'));
    SDF::Obj* descriptor = font.InitSubstFontDescriptor();
    EXPECT_EQ(0, descriptor->Get(SDF::Name(SDF::e_Flags)).Value()->GetNumber());
    EXPECT_EQ(667, descriptor->Get(SDF::Name(SDF::e_MaxWidth)).Value()->GetNumber());
    EXPECT_EQ(font.InitSubstFontDescriptor(), descriptor) << "made once";
}

TEST_F(FontSubstitutionTest, TheSubstituteIsChosenOnce) {
    MemoryDoc doc = FontDoc(SimpleFontDict("GlyphTestSerif"));
    Font font(doc.Obj(2));
    EXPECT_EQ(683, font.GetSubstGlyphWidth(u'X'));
    FontSupport::SetSystemFontLocator(std::make_shared<FontSupport::NullFontLocator>());
    EXPECT_EQ(634, font.GetSubstGlyphWidth(u'A')) << "still the fixture serif";
}

TEST_F(FontSubstitutionTest, SystemFontOutlinesFitThePdfWidths) {
    MemoryDoc doc = FontDoc(SimpleFontDict("GlyphTestSans", "/FirstChar 1 /LastChar 6 "
                                                        "/Widths [500 250 341.796875 600 600 500] "
                                                        "/Encoding << /Differences [1 /fi "
                                                        "/space /X /f /i /f_i] >>"));
    Font font(doc.Obj(2));
    std::vector<uint8_t> oprs;
    std::vector<double> pts;
    // "fi" (two units, f and i) is drawn with the ligature glyph: two rectangles, centred in
    // the wider PDF width.
    ASSERT_TRUE(font.GetGlyphPath(1, oprs, pts, false));
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 2, 2, 2, 6, 1, 2, 2, 2, 2, 6}), oprs);
    const double k = 1000.0 / 2048;
    const double centre = (500 - 1000 * k) / 2;
    EXPECT_NEAR(100 * k + centre, pts[0], 1e-9);
    EXPECT_NEAR(0, pts[1], 1e-9);
    EXPECT_NEAR(-1500 * k, pts[3], 1e-9) << "y points down";
    std::vector<double> fi_pts = pts;
    // The name f_i stands for the letters f and i: drawn with the ligature glyph too.
    ASSERT_TRUE(font.GetGlyphPath(6, oprs, pts, false));
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 2, 2, 2, 6, 1, 2, 2, 2, 2, 6}), oprs);
    EXPECT_EQ(fi_pts, pts);
    // White space: an empty outline.
    ASSERT_TRUE(font.GetGlyphPath(2, oprs, pts, false));
    EXPECT_TRUE(oprs.empty());
    // "X" is 1400 units wide, the PDF gives half of that: compressed, never stretched.
    ASSERT_TRUE(font.GetGlyphPath(3, oprs, pts, false));
    double right = 0;
    for (size_t i = 0; i < pts.size(); i += 2) right = std::max(right, pts[i]);
    EXPECT_NEAR(1400 * k / 2, right, 1e-9);
    // A code below 30 that nothing maps, in a font that is not symbolic.
    EXPECT_FALSE(font.GetGlyphPath(29, oprs, pts, false));
}

TEST_F(FontSubstitutionTest, CompositeFontsDrawTheirUnicodeFromACJKSystemFont) {
    test::PdfBuilder b;
    b.Add("<< /Type /Catalog >>");
    b.Add("<< /Type /Font /Subtype /Type0 /BaseFont /KozMinPr6N /Encoding /Identity-H "
          "/DescendantFonts [3 0 R] >>");
    b.Add("<< /Type /Font /Subtype /CIDFontType0 /BaseFont /KozMinPr6N /CIDSystemInfo << "
          "/Registry (Adobe) /Ordering (Japan1) /Supplement 6 >> /FontDescriptor 4 0 R "
          "/W [34 [500]] >>");
    b.Add("<< /Type /FontDescriptor /FontName /KozMinPr6N /Flags 6 /FontBBox [0 0 1000 1000] "
          "/ItalicAngle 0 /Ascent 880 /Descent -120 /CapHeight 700 /StemV 80 >>");
    MemoryDoc doc(b.Build("/Root 1 0 R"));
    Font font(doc.Obj(2));
    EXPECT_FALSE(font.IsEmbedded());
    std::vector<uint8_t> oprs;
    std::vector<double> pts;
    // Code 0x22 is CID 34, "A" in Adobe-Japan1: the fixture's "A" is one quadratic curve.
    ASSERT_TRUE(font.GetGlyphPath(0x22, oprs, pts, false));
    EXPECT_EQ((std::vector<uint8_t>{1, 4, 2, 6}), oprs);
    ASSERT_TRUE(font.GetGlyphPath(0x22, oprs, pts, true));
    EXPECT_EQ((std::vector<uint8_t>{1, 3, 2, 6}), oprs);
    EXPECT_EQ(585, font.GetSubstGlyphWidth(u'A'));
}

TEST_F(FontSubstitutionTest, TheSystemFontRequest) {
    struct Case {
        const char* name;
        int flags;
        const char* descriptor;
        const char16_t* family;
        const char16_t* style;
        int weight;
        bool italic;
        uint8_t charset;
    };
    const Case cases[] = {
        {"ABCDEF+Arial,BoldItalic", 32, "", u"Arial", u"BoldItalic", 700, true, 0},
        {"ABCDEF+Arial,BoldItalic", 32 | 262144, "", u"Arial", u"BoldItalic", 900, true, 0},
        {"Foo", 32, "/FontWeight 50", u"Foo", u"", 100, false, 0},
        {"Foo", 32, "/FontWeight 1200", u"Foo", u"", 900, false, 0},
        {"Foo", 32, "/FontFamily (Times New Roman)", u"TimesNewRoman", u"", 400, false, 0},
        {"Times-Bold", 32, "/FontFamily /TimesTen", u"TimesNewRoman", u"", 400, false, 0},
        {"Foo", 4, "", u"Foo", u"", 400, false, 2},
        {"Foo", 32, "", u"Foo", u"", 400, false, 162}, // /_CharSet below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string extra = c.charset == 162 ? "/_CharSet 162" : "";
        MemoryDoc doc =
            FontDoc(SimpleFontDict(c.name, "/FirstChar 32 /LastChar 32 /Widths [250] " + extra),
                    "/Flags " + std::to_string(c.flags) + " " + c.descriptor);
        Font font(doc.Obj(2));
        const FontSupport::SystemFontRequest request = FindSystemFont(*font.GetImpl());
        EXPECT_EQ(UString(c.family), request.family);
        EXPECT_EQ(UString(c.style), request.style);
        EXPECT_EQ(c.weight, request.weight);
        EXPECT_EQ(c.italic, request.italic);
        EXPECT_EQ(c.charset, request.charset);
    }
    MemoryDoc encoded = FontDoc(
        SimpleFontDict("Foo", "/FirstChar 32 /LastChar 32 /Widths [250] /Encoding /WinAnsiEncoding"),
        "/Flags 4");
    EXPECT_EQ(1, FindSystemFont(*Font(encoded.Obj(2)).GetImpl()).charset);
}

} // namespace
} // namespace plx::PDF::Fnt
