/*
 * Checks three helpers for font names that need no document: matching a name to a standard font,
 * splitting a name into family and style, and finding a registered font file. The first takes a
 * name as it stands, subset tag included, while the second strips the tag and rewrites its
 * arguments. The lookup is tested only on an empty registry, so no earlier test in the same run
 * may leave a file registered.
 */
#include "PDF/Font/FontNames.h"

#include <gtest/gtest.h>

#include <string>

#include "PDF/Font/FontFileRegistry.h"

namespace plx::PDF::Fnt {
namespace {

// Case is ignored, but the whole name must match: "Arial-Black" and "Arial Narrow" are not taken
// for Helvetica, and "ABCDEF+Arial" fails because of its tag. Null and an empty name both give
// e_null.
TEST(FontNamesTest, StandardFontOfAName) {
    struct Case {
        const char* name;
        Font::Base14Type expected;
    } cases[] = {
        {"Helvetica", Font::e_helvetica},
        {"Arial,BoldItalic", Font::e_helvetica_boldoblique},
        {"TimesNewRomanPS-BoldItalicMT", Font::e_times_bolditalic},
        {"Helvetica-Oblique", Font::e_helvetica_oblique},
        {"Times-Roman", Font::e_times_roman},
        {"Times-BoldItalic", Font::e_times_bolditalic},
        {"TIMES-ROMAN", Font::e_times_roman},
        {"ArialMT", Font::e_helvetica},
        {"Arial-ItalicMT", Font::e_helvetica_oblique},
        {"CourierNewPSMT", Font::e_courier},
        {"CourierNew,Bold", Font::e_courier_bold},
        {"Courier-BoldOblique", Font::e_courier_boldoblique},
        {"Symbol", Font::e_symbol},
        {"Symbol,Bold", Font::e_symbol},
        {"ZapfDingbats", Font::e_zapf_dingbats},
        {"ABCDEF+Arial", Font::e_null},
        {"Arial-Black", Font::e_null},
        {"Helvetica-Light", Font::e_null},
        {"Arial Narrow", Font::e_null},
        {"Foo", Font::e_null},
        {"", Font::e_null},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, ParseStyleSuffix(c.name)) << c.name;
    }
    EXPECT_EQ(Font::e_null, ParseStyleSuffix(nullptr));
}

TEST(FontNamesTest, NormalisedNames) {
    struct Case {
        const char* name;
        const char* style_in;
        bool bold_in;
        const char* expected_name;
        const char* expected_style;
        bool bold, italic;
    } cases[] = {
        {"ABCDEF+Arial,BoldItalic", "", false, "Arial", "BoldItalic", true, true},
        {"TimesNewRomanPSMT", "", false, "TimesNewRoman", "", false, false},
        {"Arial-Black", "", false, "Arial", "Black", true, false},
        {"ComicSansMS", "", false, "ComicSans", "", false, false},
        {"Trebuchet-Italic", "", false, "TrebuchetMS", "Italic", false, true},
        {",Foo-DemiBold", "", false, "Foo", "DemiBold", true, false},
        {"Foo-Condensed", "", false, "FooCondensed", "Condensed", false, false},
        {"Foo-Condensed", "", true, "Foo", "Condensed", true, false},
        {"Foo", "Keep", false, "Foo", "Keep", false, false},
        {"My Font Name", "", false, "MyFontName", "", false, false},
        {"ABCDE+Foo", "", false, "ABCDEFoo", "", false, false},
        {"AVeryLongFontNameThatGoesOnAndOnForEver", "", false, "AVeryLongFontNameThatGoesOnAndO",
         "", false, false},
        {"trebuchetms-oblique", "", false, "TrebuchetMS", "oblique", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string name = c.name;
        std::string style = c.style_in;
        bool bold = c.bold_in;
        // Starts false in each row, so a true result can only come from the name.
        bool italic = false;
        // All four arguments are read and rewritten. "Foo-Condensed" becomes "FooCondensed" unless
        // bold was already set, a style passed in survives when the name has none, and long names
        // are cut to 31 characters.
        ParseFontName(name, style, bold, italic);
        EXPECT_EQ(c.expected_name, name);
        EXPECT_EQ(c.expected_style, style);
        EXPECT_EQ(c.bold, bold);
        EXPECT_EQ(c.italic, italic);
    }
}

TEST(FontNamesTest, EmptyRegistryFindsNoFontFile) {
    std::string path = "unchanged";
    uint32_t face_index = 9;
    EXPECT_FALSE(FindRegisteredFontFile("Arial,Bold", path, face_index));
    // A miss resets the index from 9 to 0 but leaves the path alone, so callers must go by the
    // returned value.
    EXPECT_EQ(0u, face_index);
    EXPECT_EQ("unchanged", path);
    ClearFontFileRegistry();
    EXPECT_FALSE(FindRegisteredFontFile(nullptr, path, face_index));
}

} // namespace
} // namespace plx::PDF::Fnt
