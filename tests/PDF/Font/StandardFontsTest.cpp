/*
 * Checks that the built-in standard fonts agree with the tables kept beside them, one of widths
 * and one of glyph boxes. Table entries are compared with what the matching font program reports
 * or draws, and then boxes answered from the tables are compared with boxes measured from the
 * outlines of whole PDF fonts. Programs and tables share the Base14Type value as their index, with
 * e_null as the end of the range. The programs can be had only while the library is initialised,
 * so the tests use a fixture, apart from the one that checks the lookup without it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PDF/Content/ElementGeometry.h"
#include "PDF/Font/Base14Font.h"
#include "PDF/Font/FontImpl.h"
#include "PDF/Font/FontTestSupport.h"
#include "PDF/Font/StandardFontWidths.h"
#include "PDF/Font/StandardGlyphs.h"
#include "PDF/Font/Type1Font.h"
#include "PDF/Quillo.h"
#include "PDF/Resource.h"
#include "SDF/Objects/Name.h"
#include "Support/PdfBuilder.h"

namespace plx::PDF {
namespace {

class StandardFontsTest : public test::LibraryTest {};

// The caller owns each font returned. Both are alive when their addresses are compared, so
// differing addresses prove that the second call built a new object.
TEST_F(StandardFontsTest, ResourceDocumentGivesNewType1Fonts) {
    std::unique_ptr<Fnt::Type1Font> first = Resource::GetBase14Font(SDF::Name("Helvetica"));
    std::unique_ptr<Fnt::Type1Font> second = Resource::GetBase14Font(SDF::Name("Helvetica"));
    ASSERT_NE(nullptr, first);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(Font::e_Type1, first->GetType());
    EXPECT_EQ(Font::e_helvetica, first->GetBase14Type());
    EXPECT_TRUE(first->IsEmbedded());
    EXPECT_DOUBLE_EQ(667, first->GetWidth('A'));
    EXPECT_EQ(1000, first->GetUnitsPerEm());
}

TEST_F(StandardFontsTest, ProgramsAgreeWithTheWidthTables) {
    // The one glyph whose standard width differs from the built-in program's: the
    // Helvetica faces' comma accent (250 in the standard metrics, 278 in the programs).
    std::vector<std::string> differences;
    // Values below e_null are the standard fonts, so e_null doubles as their count and each value
    // is also the index into the tables.
    for (int code = 0; code < Font::e_null; ++code) {
        const Fnt::Base14Font& record = Fnt::GetBase14Font(code);
        SCOPED_TRACE(record.name);
        FontImpl* font = FontImpl::GetStandardFontImpl(static_cast<Font::Base14Type>(code));
        ASSERT_NE(nullptr, font);
        EXPECT_EQ(static_cast<Font::Base14Type>(code), font->GetBase14Type());
        // What a font drawn with this program answers without opening it.
        EXPECT_EQ(Fnt::kStandardUnitsPerEm, font->GetUnitsPerEm());
        const Fnt::GlyphWidthList& list = Fnt::kStandardFontWidths[code];
        for (uint32_t i = 0; i < list.count; ++i) {
            // Widths are compared exactly, and mismatches are collected instead of failing at
            // once. The final check thus sees the complete list and also fails if an expected
            // difference disappears.
            if (list.entries[i].width != font->GetGlyphNameWidth(list.entries[i].name)) {
                differences.push_back(std::string(record.name) + " " + list.entries[i].name);
            }
        }
    }
    EXPECT_EQ((std::vector<std::string>{"Helvetica commaaccent", "Helvetica-Bold commaaccent",
                                        "Helvetica-Oblique commaaccent",
                                        "Helvetica-BoldOblique commaaccent"}),
              differences);
}

TEST_F(StandardFontsTest, TableIsBuiltOnceAndOnlyWhileInitialised) {
    // Repeated lookups return the same FontImpl, so callers share one object for each standard
    // font.
    FontImpl* courier = FontImpl::GetStandardFontImpl(Font::e_courier);
    ASSERT_NE(nullptr, courier);
    EXPECT_EQ(courier, FontImpl::GetStandardFontImpl(Font::e_courier));
    EXPECT_EQ(nullptr, FontImpl::GetStandardFontImpl(Font::e_null));
    // After Terminate() the lookup gives null, so the earlier pointer `courier` is not used from
    // here on. Initialize() brings the library back before the test ends.
    Quillo::Terminate();
    EXPECT_EQ(nullptr, FontImpl::GetStandardFontImpl(Font::e_courier));
    Quillo::Initialize();
    EXPECT_NE(nullptr, FontImpl::GetStandardFontImpl(Font::e_courier));
}

// The wanted width acts as an upper limit: a wider glyph is squeezed horizontally by the wanted
// width over its own, and a narrower one is left alone. Heights do not change in either case.
TEST_F(StandardFontsTest, StandardGlyphsAreNarrowedOnly) {
    std::vector<uint8_t> ops;
    std::vector<double> pts;
    ASSERT_TRUE(
        FontImpl::GetStandardGlyphPath(Font::e_helvetica, "I", 1000, ops, pts, true, nullptr));
    ASSERT_FALSE(pts.empty());
    const std::vector<double> full = pts;
    EXPECT_EQ(6, ops.back());
    // "I" is 278 wide: a wanted width of 139 halves every x, 556 changes nothing.
    ASSERT_TRUE(
        FontImpl::GetStandardGlyphPath(Font::e_helvetica, "I", 139, ops, pts, true, nullptr));
    ASSERT_EQ(full.size(), pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        // Points are stored as x, y pairs, so even positions hold x values and odd ones y values.
        EXPECT_DOUBLE_EQ(i % 2 == 0 ? full[i] / 2 : full[i], pts[i]) << i;
    }
    ASSERT_TRUE(
        FontImpl::GetStandardGlyphPath(Font::e_helvetica, "I", 556, ops, pts, true, nullptr));
    EXPECT_EQ(full, pts);

    // A glyph without an outline and a null name both count as success but leave the vectors as
    // they were, so a caller that reuses its vectors must clear them first or it keeps the
    // previous outline. An unknown name or e_null returns false instead.
    std::vector<uint8_t> untouched_ops = {9};
    std::vector<double> untouched_pts = {1};
    EXPECT_TRUE(FontImpl::GetStandardGlyphPath(Font::e_helvetica, "space", 278, untouched_ops,
                                               untouched_pts, true, nullptr));
    EXPECT_TRUE(FontImpl::GetStandardGlyphPath(Font::e_helvetica, nullptr, 278, untouched_ops,
                                               untouched_pts, true, nullptr));
    EXPECT_EQ(std::vector<uint8_t>{9}, untouched_ops);
    EXPECT_FALSE(FontImpl::GetStandardGlyphPath(Font::e_null, "I", 278, ops, pts, true, nullptr));
    EXPECT_FALSE(FontImpl::GetStandardGlyphPath(Font::e_helvetica, "nosuchglyph", 278, ops, pts,
                                                true, nullptr));
}

// The box of a drawn outline as text extraction takes it; false when nothing is drawn.
bool OutlineBox(const std::vector<uint8_t>& ops, const std::vector<double>& pts, double box[4]) {
    // `box` stays unset when either vector is empty, so it may be read only after a true result.
    return !ops.empty() && !pts.empty() &&
           CalcPathBBox(pts.data(), pts.size(), box[0], box[1], box[2], box[3], ops.data(),
                        ops.data() + ops.size());
}

// Each font's glyph list is sorted by name without duplicates, and list.first is the position of
// glyph 0, which stands for names the program lacks. FindStandardGlyph() returns a reference into
// the list itself, hence the comparison of addresses.
TEST_F(StandardFontsTest, GlyphTableAgreesWithEveryGlyphOfThePrograms) {
    std::vector<uint8_t> ops;
    std::vector<double> pts;
    for (int code = 0; code < Font::e_null; ++code) {
        SCOPED_TRACE(Fnt::GetBase14Font(code).name);
        FontImpl* font = FontImpl::GetStandardFontImpl(static_cast<Font::Base14Type>(code));
        ASSERT_NE(nullptr, font);
        const Fnt::StandardGlyphList& list = Fnt::kStandardGlyphs[code];
        ASSERT_LT(list.first, list.count);
        for (size_t i = 0; i < list.count; ++i) {
            const Fnt::StandardGlyph& glyph = list.glyphs[i];
            SCOPED_TRACE(glyph.name);
            if (i > 0) EXPECT_LT(std::string(list.glyphs[i - 1].name), glyph.name);
            bool named = false;
            EXPECT_EQ(&glyph, &Fnt::FindStandardGlyph(code, glyph.name, named));
            // The program draws glyph 0 for its name as for any name it lacks.
            EXPECT_EQ(i != list.first, named);
            // For a name the program lacks, the call returns false yet still draws glyph 0, so the
            // box is checked in both cases. The vectors are reused, so an outline left over from
            // the previous glyph would show up as a mismatch with `drawn`.
            EXPECT_EQ(named, font->GetGlyphPath(glyph.name, ops, pts, true, nullptr));
            double box[4];
            ASSERT_EQ(glyph.drawn, OutlineBox(ops, pts, box));
            if (glyph.drawn) {
                EXPECT_EQ(glyph.x1, box[0]);
                EXPECT_EQ(glyph.y1, box[1]);
                EXPECT_EQ(glyph.x2, box[2]);
                EXPECT_EQ(glyph.y2, box[3]);
            }
            if (named) EXPECT_EQ(glyph.advance, font->GetGlyphNameWidth(glyph.name));
        }
        // Starts true so that the check proves the lookup clears it for an unknown name.
        bool named = true;
        EXPECT_EQ(&list.glyphs[list.first], &Fnt::FindStandardGlyph(code, "nosuchglyph", named));
        EXPECT_FALSE(named);
    }
}

// Fonts that their own standard font draws, each with widths that narrow some glyphs, turn
// others round or leave them as they are, and codes without a glyph of their name.
std::string StandardFontsFile() {
    test::PdfBuilder b;
    auto widths = [](int value) {
        std::string list;
        // Codes divisible by 3 get `value` and the others 250 plus the code. With widths(300),
        // code 66 gets 300 and code 65 gets 315.
        for (int i = 0; i < 256; ++i) list += std::to_string(i % 3 == 0 ? value : 250 + i) + " ";
        return "/FirstChar 0 /LastChar 255 /Widths [" + list + "]";
    };
    b.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding " +
          widths(300) + " >>");
    b.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Bold " + widths(0) + " >>");
    b.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Courier-Oblique " + widths(-200) + " >>");
    // The differences run from code 65 to 70 and include an unknown name at 68, the space at 69
    // and .notdef at 70. There is no /Widths, so the standard widths apply.
    b.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Symbol /Encoding << /Differences "
          "[65 /A /B /alpha /nosuchglyph /space /.notdef] >> >>");
    b.Add("<< /Type /Font /Subtype /TrueType /BaseFont /Arial,BoldItalic " + widths(1000) + " >>");
    b.Add("<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>");
    b.Add("<< /Type /Catalog >>");
    return b.Build("/Root 7 0 R");
}

// The box answered from the table must equal the box of the outline drawn for the same code, after
// the PDF widths have had their effect. These fonts must not answer e_measure, and e_drawn must
// come exactly when there is an outline.
TEST_F(StandardFontsTest, TableBoxesAreTheBoxesOfTheDrawnOutlines) {
    test::MemoryDoc doc(StandardFontsFile());
    std::vector<uint8_t> ops;
    std::vector<double> pts;
    for (uint32_t num = 1; num <= 6; ++num) {
        SCOPED_TRACE(num);
        Font font(doc.Obj(num));
        int drawn = 0;
        // Code 256 is one past the one-byte range, so the two ways must agree on an out-of-range
        // code as well.
        for (uint32_t code = 0; code <= 256; ++code) {
            SCOPED_TRACE(code);
            double table[4];
            const FontImpl::TableBox answer = font.GetImpl()->GetGlyphBoxFromTable(code, table);
            ASSERT_NE(FontImpl::TableBox::e_measure, answer);
            font.GetGlyphPath(code, ops, pts, true);
            double measured[4];
            const bool outline = OutlineBox(ops, pts, measured);
            ASSERT_EQ(outline, answer == FontImpl::TableBox::e_drawn);
            if (!outline) continue;
            ++drawn;
            for (int i = 0; i < 4; ++i) EXPECT_EQ(measured[i], table[i]) << i;
        }
        // Guards against a run in which nothing is drawn and the box comparisons are all skipped.
        EXPECT_GT(drawn, 90);
    }
}

// e_measure tells the caller to take the box from the outline. The Type 0 font gets this answer
// although its base font is Helvetica, so the name alone does not lead to the table.
TEST_F(StandardFontsTest, TableLeavesOtherFontsToTheirOutlines) {
    test::PdfBuilder b;
    b.Add("<< /Type /Font /Subtype /Type3 /FontBBox [0 0 10 10] /FontMatrix [0.1 0 0 0.1 0 0] "
          "/CharProcs << >> /Encoding << /Differences [97 /a] >> /FirstChar 97 /LastChar 97 "
          "/Widths [8] >>");
    b.Add("<< /Type /Font /Subtype /Type0 /BaseFont /Helvetica /Encoding /Identity-H "
          "/DescendantFonts [3 0 R] >>");
    b.Add("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Helvetica /CIDSystemInfo << "
          "/Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor 4 0 R >>");
    b.Add("<< /Type /FontDescriptor /FontName /Helvetica /Flags 32 >>");
    b.Add("<< /Type /Catalog >>");
    test::MemoryDoc doc(b.Build("/Root 5 0 R"));
    // Object 3 is the descendant of object 2 and is not opened as a font of its own.
    for (uint32_t num : {1u, 2u}) {
        Font font(doc.Obj(num));
        double box[4];
        EXPECT_EQ(FontImpl::TableBox::e_measure, font.GetImpl()->GetGlyphBoxFromTable('a', box));
    }
}

// Without the fixture the library is not started, and the lookup answers null rather than raising.
TEST(StandardFontsWithoutLibraryTest, TableAnswersNone) {
    EXPECT_EQ(nullptr, FontImpl::GetStandardFontImpl(Font::e_helvetica));
}

} // namespace
} // namespace plx::PDF
