#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PDF/Font/Base14Font.h"
#include "PDF/Font/FontImpl.h"
#include "PDF/Font/FontTestSupport.h"
#include "PDF/Font/StandardFontWidths.h"
#include "PDF/Font/Type1Font.h"
#include "PDF/Quillo.h"
#include "PDF/Resource.h"
#include "SDF/Objects/Name.h"

namespace plx::PDF {
namespace {

class StandardFontsTest : public test::LibraryTest {};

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
    FontImpl* courier = FontImpl::GetStandardFontImpl(Font::e_courier);
    ASSERT_NE(nullptr, courier);
    EXPECT_EQ(courier, FontImpl::GetStandardFontImpl(Font::e_courier));
    EXPECT_EQ(nullptr, FontImpl::GetStandardFontImpl(Font::e_null));
    Quillo::Terminate();
    EXPECT_EQ(nullptr, FontImpl::GetStandardFontImpl(Font::e_courier));
    Quillo::Initialize();
    EXPECT_NE(nullptr, FontImpl::GetStandardFontImpl(Font::e_courier));
}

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
        EXPECT_DOUBLE_EQ(i % 2 == 0 ? full[i] / 2 : full[i], pts[i]) << i;
    }
    ASSERT_TRUE(
        FontImpl::GetStandardGlyphPath(Font::e_helvetica, "I", 556, ops, pts, true, nullptr));
    EXPECT_EQ(full, pts);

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

TEST(StandardFontsWithoutLibraryTest, TableAnswersNone) {
    EXPECT_EQ(nullptr, FontImpl::GetStandardFontImpl(Font::e_helvetica));
}

} // namespace
} // namespace plx::PDF
