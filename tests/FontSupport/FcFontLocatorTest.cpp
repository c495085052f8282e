/*
 * Checks how a font locator turns a request for a family, style and traits into a font file, using
 * a fixture set of fonts so that the answers do not depend on what the machine has installed.
 * Requests are built by one helper and answers reduced to a bare file name by another, so
 * expectations stay free of directories. The cases move from matches by name to fallbacks by trait
 * and character set, and end with the process-wide locator setting.
 */
#include "FontSupport/FcFontLocator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FontSupport/SystemFontFixture.h"

namespace plx::FontSupport {
namespace {

// The file name of the answer, or "" when there is none.
std::string Located(SystemFontLocator& locator, const SystemFontRequest& request,
                    bool* by_name = nullptr) {
    SystemFontFile file;
    if (!locator.Locate(request, file)) return "";
    // Written only when a file was found; after a miss the caller's flag keeps its old value.
    if (by_name) *by_name = file.family_matched;
    // With no slash in the path, rfind gives npos, and adding 1 wraps to 0, so the whole path is
    // returned.
    return file.path.substr(file.path.rfind('/') + 1);
}

SystemFontRequest Request(const char16_t* family, const char16_t* style = u"") {
    SystemFontRequest request;
    request.family = UString(family);
    request.style = UString(style);
    // The PDF name repeats the family, so a test that wants them to differ has to overwrite it
    // afterwards.
    request.pdf_name = UString(family);
    return request;
}

TEST(FcFontLocatorTest, FamiliesFoundByNameGiveTheFaceOfTheWeightAndSlant) {
    auto locator = test::FixtureFontLocator();
    bool by_name = false;
    EXPECT_EQ("GlyphTestSans-Regular.ttf", Located(*locator, Request(u"GlyphTestSans"), &by_name));
    EXPECT_TRUE(by_name);
    SystemFontRequest bold = Request(u"GlyphTestSans", u"Bold");
    // The style text and the numeric weight are set separately; Request fills in the text alone.
    bold.weight = 700;
    EXPECT_EQ("GlyphTestSans-Bold.ttf", Located(*locator, bold));
    SystemFontRequest italic = Request(u"GlyphTestSans", u"Italic");
    italic.italic = true;
    EXPECT_EQ("GlyphTestSans-Italic.ttf", Located(*locator, italic));
}

TEST(FcFontLocatorTest, NameRulesPreferTheFullNameThenTheFirstFamilyOfThePrefix) {
    auto locator = test::FixtureFontLocator();
    // Families in name order: Glyph Test Mono, Glyph Test Sans, Glyph Test Serif.
    EXPECT_EQ("GlyphTestMono-Regular.ttf", Located(*locator, Request(u"GlyphTest")));
    // Family and style together spell a full name, which beats the first family in name order that
    // the bare prefix would give.
    EXPECT_EQ("GlyphTestSerif-Regular.ttf", Located(*locator, Request(u"GlyphTest", u"Serif")));
}

TEST(FcFontLocatorTest, UnknownFamiliesGoToTheConfigurationsChoice) {
    auto locator = test::FixtureFontLocator();
    // Starts as true so that the false below must have been written by the locator.
    bool by_name = true;
    EXPECT_EQ("GlyphTestSans-Regular.ttf", Located(*locator, Request(u"Arial"), &by_name));
    EXPECT_FALSE(by_name);
    SystemFontRequest serif = Request(u"Garamond");
    serif.serif = true;
    EXPECT_EQ("GlyphTestSerif-Regular.ttf", Located(*locator, serif));
    SystemFontRequest mono = Request(u"Garamond");
    mono.fixed_pitch = true;
    // Both traits are set on purpose: the monospaced file must win over the serif one.
    mono.serif = true;
    EXPECT_EQ("GlyphTestMono-Regular.ttf", Located(*locator, mono));
}

TEST(FcFontLocatorTest, CJKFontsFallBackToKnownFamilies) {
    auto locator = test::FixtureFontLocator();
    SystemFontRequest request = Request(u"KozMinPr6N");
    request.charset = 128;
    // The family is not among the fixture fonts, so the answer has to come from the Japanese
    // fallback.
    request.cjk = CJKCase::e_japan;
    EXPECT_EQ("GlyphTestCJK-Regular.ttf", Located(*locator, request));
}

TEST(FcFontLocatorTest, PatternSyntaxInANameIsOnlyText) {
    auto locator = test::FixtureFontLocator();
    // Read as a pattern, the suffix would ask for a slant and another weight; the upright regular
    // file shows that it was taken as plain text.
    SystemFontRequest request = Request(u"Glyph Test Sans:slant=100:weight=0");
    request.pdf_name = UString(u"Glyph Test Sans:slant=100:weight=0");
    EXPECT_EQ("GlyphTestSans-Regular.ttf", Located(*locator, request));
}

TEST(FcFontLocatorTest, AnswersAreStableAndTheNullLocatorFindsNothing) {
    auto locator = test::FixtureFontLocator();
    SystemFontRequest request = Request(u"GlyphTestSerif");
    EXPECT_EQ(Located(*locator, request), Located(*locator, request));
    NullFontLocator none;
    EXPECT_EQ("", Located(none, request));

    auto installed = std::make_shared<NullFontLocator>();
    SetSystemFontLocator(installed);
    EXPECT_EQ(installed, GetSystemFontLocator());
    // Passing null takes the installed locator out again, so it does not linger for tests that run
    // later in the process.
    SetSystemFontLocator(nullptr);
    EXPECT_NE(installed, GetSystemFontLocator());
}

} // namespace
} // namespace plx::FontSupport
