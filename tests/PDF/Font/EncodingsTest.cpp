/*
 * Checks the tables that turn a character code into a glyph name, the test for standard glyph
 * names, and the folding of certain private-use code points to ordinary ones. Totals over each
 * whole table catch entries that were added or lost, while chosen codes check the contents, above
 * all where two encodings differ. Unnamed codes are null pointers, so a lookup has to be checked
 * before its result is used as a string.
 */
#include "PDF/Font/Encodings.h"

#include <gtest/gtest.h>

#include <string>

#include "PDF/Font/PrivateUseRemap.h"

namespace plx::PDF::Fnt {
namespace {

// Counts the codes that have a name and also expects that none of them lies below 32. That check
// fails inside the helper, so the caller's trace is what tells which table is at fault.
size_t NamedCodes(const GlyphNameTable& t) {
    size_t n = 0;
    for (int code = 0; code < 256; ++code) {
        if (t[code]) {
            EXPECT_GE(code, 32);
            ++n;
        }
    }
    return n;
}

TEST(EncodingsTest, TablesNameTheExpectedNumberOfCodes) {
    struct Case {
        const char* what;
        // A reference, so the case looks at the real table and not at a copy.
        const GlyphNameTable& table;
        size_t named;
    };
    // 224 for WinAnsi means that every code from 32 to 255 has a name. MacRoman has one fewer
    // because 127 is unnamed.
    const Case cases[] = {
        {"Standard", kStandardEncoding, 149}, {"WinAnsi", kWinAnsiEncoding, 224},
        {"MacRoman", kMacRomanEncoding, 223}, {"MacExpert", kMacExpertEncoding, 165},
        {"Symbol", kSymbolEncoding, 189},     {"ZapfDingbats", kZapfDingbatsEncoding, 188},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.named, NamedCodes(c.table));
    }
}

TEST(EncodingsTest, CodesGiveTheirGlyphNames) {
    struct Case {
        const char* what;
        const GlyphNameTable& table;
        int code;
        const char* name; // null: no glyph
    };
    // Several codes can share a name: in WinAnsi 127, 129 and 157 are all "bullet", and 160 is
    // "space" like 32. Going back from a name to a code is therefore not unique. Codes 39 and 96
    // are quotes whose shape depends on the encoding.
    const Case cases[] = {
        {"Standard", kStandardEncoding, 39, "quoteright"},
        {"Standard", kStandardEncoding, 96, "quoteleft"},
        {"Standard", kStandardEncoding, 225, "AE"},
        {"Standard", kStandardEncoding, 127, nullptr},
        {"WinAnsi", kWinAnsiEncoding, 39, "quotesingle"},
        {"WinAnsi", kWinAnsiEncoding, 128, "Euro"},
        {"WinAnsi", kWinAnsiEncoding, 127, "bullet"},
        {"WinAnsi", kWinAnsiEncoding, 129, "bullet"},
        {"WinAnsi", kWinAnsiEncoding, 157, "bullet"},
        {"WinAnsi", kWinAnsiEncoding, 160, "space"},
        {"WinAnsi", kWinAnsiEncoding, 173, "hyphen"},
        {"WinAnsi", kWinAnsiEncoding, 255, "ydieresis"},
        {"WinAnsi", kWinAnsiEncoding, 31, nullptr},
        {"MacRoman", kMacRomanEncoding, 128, "Adieresis"},
        {"MacRoman", kMacRomanEncoding, 173, "notequal"},
        {"MacRoman", kMacRomanEncoding, 189, "Omega"},
        {"MacRoman", kMacRomanEncoding, 198, "Delta"},
        {"MacRoman", kMacRomanEncoding, 202, "space"},
        {"MacRoman", kMacRomanEncoding, 219, "currency"},
        {"MacRoman", kMacRomanEncoding, 240, "apple"},
        {"MacRoman", kMacRomanEncoding, 127, nullptr},
        {"MacExpert", kMacExpertEncoding, 0x61, "Asmall"},
        {"MacExpert", kMacExpertEncoding, 0x56, "ff"},
        {"MacExpert", kMacExpertEncoding, 0xFB, "Ringsmall"},
        {"MacExpert", kMacExpertEncoding, 0x41, nullptr},
        {"Symbol", kSymbolEncoding, 0x61, "alpha"},
        {"Symbol", kSymbolEncoding, 160, "Euro"},
        {"Symbol", kSymbolEncoding, 128, nullptr},
        {"Symbol", kSymbolEncoding, 240, nullptr},
        {"ZapfDingbats", kZapfDingbatsEncoding, 33, "a1"},
        {"ZapfDingbats", kZapfDingbatsEncoding, 254, "a191"},
        {"ZapfDingbats", kZapfDingbatsEncoding, 128, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.code));
        if (c.name) {
            // A missing name ends the test here, before the string comparison.
            ASSERT_NE(nullptr, c.table[c.code]);
            EXPECT_STREQ(c.name, c.table[c.code]);
        } else {
            EXPECT_EQ(nullptr, c.table[c.code]);
        }
    }
}

TEST(EncodingsTest, IsStandardGlyphName) {
    struct Case {
        const char* name;
        bool expected;
    };
    // The three tables are Standard, WinAnsi and MacRoman; a name in any one of them is enough.
    // Names found in the expert, Symbol or ZapfDingbats tables alone do not count.
    const Case cases[] = {
        {"minus", true},  // in none of the three tables
        {"apple", true},  // MacRoman 240
        {"Lslash", true}, // Standard only
        {"Euro", true},   // WinAnsi only
        {"a1", false},    {"Asmall", false}, {"alpha", false}, {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, IsStandardGlyphName(c.name));
    }
    // Null is a permitted argument and is not a standard name, so table entries can be passed on
    // unchecked.
    EXPECT_FALSE(IsStandardGlyphName(nullptr));
}

TEST(PrivateUseRemapTest, FoldsKnownCorporateUseCodePoints) {
    struct Case {
        uint16_t unit;
        bool remapped;
        uint16_t replacement;
    };
    // The cases include both sides of the outer limits: 0xF633 and 0xF634 at the bottom, 0xF8EA
    // and 0xF8EB at the top. 0xF6BE and 0xF8E5 lie between them and are still not remapped.
    const Case cases[] = {
        {0xF761, true, 0x0061}, {0xF634, true, 0x0020}, {0xF63A, true, 0x0032},
        {0xF641, true, 0x0039}, {0xF6BC, true, 0x2014}, {0xF7FF, true, 0x00FF},
        {0xF8EA, true, 0x2122}, {0xF6BE, false, 0},     {0xF8E5, false, 0},
        {0xF633, false, 0},     {0xF8EB, false, 0},     {0x0041, false, 0},
        {0xFFFF, false, 0},
    };
    size_t filled = 0;
    // The counter is wider than the 16-bit units because a uint16_t would wrap from 0xFFFF to 0
    // and the loop would never end. The second argument is optional and is left out when just the
    // answer matters.
    for (uint32_t u = 0; u <= 0xFFFF; ++u) {
        filled += IsRemappedPrivateUse(static_cast<uint16_t>(u)) ? 1 : 0;
    }
    EXPECT_EQ(285u, filled);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        uint16_t replacement = 0;
        EXPECT_EQ(c.remapped, IsRemappedPrivateUse(c.unit, &replacement));
        EXPECT_EQ(c.replacement, replacement);
    }
}

} // namespace
} // namespace plx::PDF::Fnt
