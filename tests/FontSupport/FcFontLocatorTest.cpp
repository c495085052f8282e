#include "FontSupport/FcFontLocator.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace plx::FontSupport {
namespace {

// The fonts of tests/data/FontSupport (tools/make_test_fonts.py) and a few aliases in a
// configuration of their own, so that the answers do not depend on the installed fonts.
constexpr char kAliases[] = R"(<?xml version="1.0"?>
<fontconfig>
  <alias binding="same"><family>Arial</family><accept><family>Glyph Test Sans</family></accept></alias>
  <alias><family>serif</family><prefer><family>Glyph Test Serif</family></prefer></alias>
  <alias><family>sans-serif</family><prefer><family>Glyph Test Sans</family></prefer></alias>
  <alias><family>monospace</family><prefer><family>Glyph Test Mono</family></prefer></alias>
</fontconfig>)";

std::unique_ptr<FcFontLocator> FixtureLocator() {
    FcConfig* config = FcConfigCreate();
    EXPECT_TRUE(
        FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kAliases), FcTrue));
    EXPECT_TRUE(FcConfigAppFontAddDir(
        config, reinterpret_cast<const FcChar8*>(PLX_TEST_DATA_DIR "/FontSupport")));
    auto locator = std::make_unique<FcFontLocator>(config);
    FcConfigDestroy(config);
    return locator;
}

// The file name of the answer, or "" when there is none.
std::string Located(SystemFontLocator& locator, const SystemFontRequest& request,
                    bool* by_name = nullptr) {
    SystemFontFile file;
    if (!locator.Locate(request, file)) return "";
    if (by_name) *by_name = file.family_matched;
    return file.path.substr(file.path.rfind('/') + 1);
}

SystemFontRequest Request(const char16_t* family, const char16_t* style = u"") {
    SystemFontRequest request;
    request.family = UString(family);
    request.style = UString(style);
    request.pdf_name = UString(family);
    return request;
}

TEST(FcFontLocatorTest, FamiliesFoundByNameGiveTheFaceOfTheWeightAndSlant) {
    auto locator = FixtureLocator();
    bool by_name = false;
    EXPECT_EQ("GlyphTestSans-Regular.ttf", Located(*locator, Request(u"GlyphTestSans"), &by_name));
    EXPECT_TRUE(by_name);
    SystemFontRequest bold = Request(u"GlyphTestSans", u"Bold");
    bold.weight = 700;
    EXPECT_EQ("GlyphTestSans-Bold.ttf", Located(*locator, bold));
    SystemFontRequest italic = Request(u"GlyphTestSans", u"Italic");
    italic.italic = true;
    EXPECT_EQ("GlyphTestSans-Italic.ttf", Located(*locator, italic));
}

TEST(FcFontLocatorTest, NameRulesPreferTheFullNameThenTheFirstFamilyOfThePrefix) {
    auto locator = FixtureLocator();
    // Families in name order: Glyph Test Mono, Glyph Test Sans, Glyph Test Serif.
    EXPECT_EQ("GlyphTestMono-Regular.ttf", Located(*locator, Request(u"GlyphTest")));
    EXPECT_EQ("GlyphTestSerif-Regular.ttf", Located(*locator, Request(u"GlyphTest", u"Serif")));
}

TEST(FcFontLocatorTest, UnknownFamiliesGoToTheConfigurationsChoice) {
    auto locator = FixtureLocator();
    bool by_name = true;
    EXPECT_EQ("GlyphTestSans-Regular.ttf", Located(*locator, Request(u"Arial"), &by_name));
    EXPECT_FALSE(by_name);
    SystemFontRequest serif = Request(u"Garamond");
    serif.serif = true;
    EXPECT_EQ("GlyphTestSerif-Regular.ttf", Located(*locator, serif));
    SystemFontRequest mono = Request(u"Garamond");
    mono.fixed_pitch = true;
    mono.serif = true;
    EXPECT_EQ("GlyphTestMono-Regular.ttf", Located(*locator, mono));
}

TEST(FcFontLocatorTest, CJKFontsFallBackToKnownFamilies) {
    auto locator = FixtureLocator();
    SystemFontRequest request = Request(u"KozMinPr6N");
    request.charset = 128;
    request.cjk = CJKCase::e_japan;
    EXPECT_EQ("GlyphTestCJK-Regular.ttf", Located(*locator, request));
}

TEST(FcFontLocatorTest, PatternSyntaxInANameIsOnlyText) {
    auto locator = FixtureLocator();
    SystemFontRequest request = Request(u"Glyph Test Sans:slant=100:weight=0");
    request.pdf_name = UString(u"Glyph Test Sans:slant=100:weight=0");
    EXPECT_EQ("GlyphTestSans-Regular.ttf", Located(*locator, request));
}

TEST(FcFontLocatorTest, AnswersAreStableAndTheNullLocatorFindsNothing) {
    auto locator = FixtureLocator();
    SystemFontRequest request = Request(u"GlyphTestSerif");
    EXPECT_EQ(Located(*locator, request), Located(*locator, request));
    NullFontLocator none;
    EXPECT_EQ("", Located(none, request));

    auto installed = std::make_shared<NullFontLocator>();
    SetSystemFontLocator(installed);
    EXPECT_EQ(installed, GetSystemFontLocator());
    SetSystemFontLocator(nullptr);
    EXPECT_NE(installed, GetSystemFontLocator());
}

} // namespace
} // namespace plx::FontSupport
