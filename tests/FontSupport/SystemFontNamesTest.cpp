/*
 * Checks the text handling behind font names: splitting a raw name into family, style and bold or
 * italic flags, stripping a name to letters and digits, and searching without regard to case. The
 * first two helpers write into strings, flags or a buffer that the caller supplies, so the tests
 * prepare those, call the helper and compare what it left behind. The tests share no state and can
 * run in any order.
 */
#include "FontSupport/SystemFontNames.h"

#include <gtest/gtest.h>

namespace plx::FontSupport {
namespace {

TEST(SystemFontNamesTest, NormalizeSplitsFamilyAndStyle) {
    struct Case {
        const char16_t* name;
        bool bold_in;
        const char16_t* family;
        const char16_t* style;
        bool bold;
        bool italic;
    };
    // The same name can split differently with the incoming bold flag: Helvetica-Condensed becomes
    // the family HelveticaCondensed when bold is false, but stays Helvetica when it is true. A
    // separator needs text before it, so -Bold is a plain family and sets no flag.
    const Case cases[] = {
        {u"ABCDEF+Arial,BoldItalic", false, u"Arial", u"BoldItalic", true, true},
        {u"Arial-BoldMT", false, u"Arial", u"BoldMT", true, false},
        {u"TimesNewRomanPSMT", false, u"TimesNewRoman", u"", false, false},
        {u"ArialMS", false, u"Arial", u"", false, false},
        {u"Trebuchet-Italic", false, u"TrebuchetMS", u"Italic", false, true},
        {u"Helvetica-Condensed", false, u"HelveticaCondensed", u"Condensed", false, false},
        {u"Helvetica-Condensed", true, u"Helvetica", u"Condensed", true, false},
        {u"Futura-DemiOblique", false, u"Futura", u"DemiOblique", true, true},
        {u"Gill Sans,Black", false, u"GillSans", u"Black", true, false},
        {u"-Bold", false, u"Bold", u"", false, false},
        {u"My_Font.v2", false, u"My_Fontv2", u"", false, false},
        {u"ABCDEF+", false, u"ABCDEF", u"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(UString(c.name).ToAscii());
        // The family string goes in holding the whole raw name and comes out holding the family
        // alone.
        UString family(c.name);
        UString style;
        bool bold = c.bold_in;
        bool italic = false;
        NormalizeFontName(family, style, bold, italic);
        EXPECT_EQ(UString(c.family), family);
        EXPECT_EQ(UString(c.style), style);
        EXPECT_EQ(c.bold, bold);
        EXPECT_EQ(c.italic, italic);
    }
}

TEST(SystemFontNamesTest, StripKeepsLettersAndDigitsOfTheFirst31Units) {
    char16_t buf[32];
    EXPECT_EQ(13u, StripToAlnum(buf, UString(u"Times New Roman")));
    // Comparing with a plain pointer reads up to a zero unit, so this also requires the helper to
    // terminate the buffer. That is why 32 units hold at most 31 kept ones.
    EXPECT_EQ(std::u16string(u"TimesNewRoman"), buf);
    EXPECT_EQ(31u, StripToAlnum(buf, UString(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")));
    EXPECT_EQ(std::u16string(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"), buf);
    EXPECT_EQ(4u, StripToAlnum(buf, UString(u"\x6E38\x30B4\x30B7\x30C3\x3000")))
        << "other scripts stay; the ideographic space goes";
    EXPECT_EQ(0u, StripToAlnum(buf, UString()));
}

TEST(SystemFontNamesTest, FindNoCase) {
    EXPECT_EQ(5, FindNoCase(UString(u"KozukGOTHic"), "goth"));
    EXPECT_EQ(-1, FindNoCase(UString(u"Mincho"), "Goth"));
    // A needle longer than the text must give -1, and an empty needle matches at position 0.
    EXPECT_EQ(-1, FindNoCase(UString(u"Go"), "Goth"));
    EXPECT_EQ(0, FindNoCase(UString(u"x"), ""));
}

} // namespace
} // namespace plx::FontSupport
