/*
 * Checks the records of the fourteen standard fonts, addressed by codes 0 to 13, and the glyph
 * width tables that hang from them. The records can be read at any time, but their width tables
 * exist only between InitStandardFontWidths and ReleaseStandardFontWidths. The fixture therefore
 * puts that pair around each of its tests, while the lifecycle test at the end makes the calls
 * itself.
 */
#include "PDF/Font/Base14Font.h"

#include <gtest/gtest.h>

#include "PDF/Font/GlyphWidthTable.h"
#include "PDF/Font/StandardFontWidths.h"
#include "Support/Raises.h"

namespace plx::PDF::Fnt {
namespace {

class Base14FontTest : public ::testing::Test {
protected:
    void SetUp() override { InitStandardFontWidths(); }
    void TearDown() override { ReleaseStandardFontWidths(); }
};

TEST_F(Base14FontTest, RecordsCarryNameEncodingAndMetrics) {
    const Base14Font& helv = GetBase14Font(4);
    EXPECT_STREQ("Helvetica", helv.name);
    EXPECT_EQ(&kStandardEncoding, helv.encoding);
    EXPECT_EQ(718, helv.ascent);
    EXPECT_EQ(-207, helv.descent);
    EXPECT_EQ(-166, helv.llx);
    EXPECT_EQ(931, helv.ury);
    EXPECT_STREQ("Symbol", GetBase14Font(12).name);
    EXPECT_EQ(&kSymbolEncoding, GetBase14Font(12).encoding);
    EXPECT_EQ(&kZapfDingbatsEncoding, GetBase14Font(13).encoding);
    EXPECT_EQ(-293, GetBase14Font(12).descent);
}

// -1 and 14 are the nearest codes outside the range at either end.
TEST_F(Base14FontTest, CodeOutsideTheFourteenRaises) {
    for (int code : {-1, 14, 1000}) {
        SCOPED_TRACE(code);
        EXPECT_RAISES(GetBase14Font(code), "false", "The font is not Standard Font");
    }
}

TEST_F(Base14FontTest, WidthTablesGiveAdvanceWidths) {
    struct Case {
        int code;
        const char* name;
        uint16_t width;
    };
    const Case cases[] = {
        {4, "space", 278},       {0, "space", 250},        {8, "space", 600},  {4, "Euro", 556},
        {5, "commaaccent", 250}, {11, "commaaccent", 600}, {12, "alpha", 631}, {13, "space", 278},
        {13, "a1", 974},         {0, "Lslash", 611},       {1, "A", 722},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(GetBase14Font(c.code).name) + " " + c.name);
        // Reset for each case, so a failed lookup cannot pass with the width of the case before.
        uint16_t width = 0;
        ASSERT_NE(nullptr, GetBase14Font(c.code).widths);
        EXPECT_TRUE(GetBase14Font(c.code).widths->GetWidth(c.name, width));
        EXPECT_EQ(c.width, width);
    }
}

// The 7 is a marker: it must survive a glyph that Helvetica lacks, an empty name and a null name.
TEST_F(Base14FontTest, AbsentNameLeavesWidthUntouched) {
    uint16_t width = 7;
    EXPECT_FALSE(GetBase14Font(4).widths->GetWidth("alpha", width));
    EXPECT_FALSE(GetBase14Font(4).widths->GetWidth("", width));
    EXPECT_FALSE(GetBase14Font(4).widths->GetWidth(nullptr, width));
    EXPECT_EQ(7, width);
}

// Looks up each list entry by name and compares widths, so a name listed twice with different
// widths would fail here. The tables have one bucket per entry.
TEST_F(Base14FontTest, EveryListedGlyphIsFoundAndBucketsMatchEntries) {
    for (size_t code = 0; code < kStandardFontCount; ++code) {
        SCOPED_TRACE(code);
        const GlyphWidthList& list = kStandardFontWidths[code];
        EXPECT_EQ(code == 12 ? 190u : code == 13 ? 202u : 315u, list.count);
        const GlyphWidthTable* table = GetBase14Font(static_cast<int>(code)).widths;
        EXPECT_EQ(list.count, table->GetBucketCount());
        for (uint32_t i = 0; i < list.count; ++i) {
            uint16_t width = 0;
            ASSERT_TRUE(table->GetWidth(list.entries[i].name, width)) << list.entries[i].name;
            EXPECT_EQ(list.entries[i].width, width);
        }
    }
}

TEST(Base14FontLifecycleTest, TablesAreNullOutsideInitialisationAndRebuildable) {
    // Starts from a known state, whatever ran before.
    ReleaseStandardFontWidths();
    EXPECT_EQ(nullptr, GetBase14Font(0).widths);
    // The second round shows that the tables can be built again after a release, which must set
    // all fourteen pointers back to null.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        InitStandardFontWidths();
        uint16_t width = 0;
        ASSERT_NE(nullptr, GetBase14Font(8).widths);
        EXPECT_TRUE(GetBase14Font(8).widths->GetWidth("A", width));
        EXPECT_EQ(600, width);
        ReleaseStandardFontWidths();
        for (int code = 0; code < 14; ++code) {
            EXPECT_EQ(nullptr, GetBase14Font(code).widths);
        }
    }
    ReleaseStandardFontWidths(); // a second release is harmless
}

} // namespace
} // namespace plx::PDF::Fnt
