#pragma once

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <memory>

#include "FontSupport/FcFontLocator.h"

namespace plx::test {

// A system-font locator over the fonts of tests/data/FontSupport (tools/make_test_fonts.py)
// in a fontconfig configuration of its own, with a few aliases, so that answers do not
// depend on the installed fonts: Arial is served by Glyph Test Sans, and the generic
// families serif, sans-serif and monospace by Glyph Test Serif, Sans and Mono.
inline std::shared_ptr<plx::FontSupport::FcFontLocator> FixtureFontLocator() {
    static constexpr char kAliases[] = R"(<?xml version="1.0"?>
<fontconfig>
  <alias binding="same"><family>Arial</family><accept><family>Glyph Test Sans</family></accept></alias>
  <alias><family>serif</family><prefer><family>Glyph Test Serif</family></prefer></alias>
  <alias><family>sans-serif</family><prefer><family>Glyph Test Sans</family></prefer></alias>
  <alias><family>monospace</family><prefer><family>Glyph Test Mono</family></prefer></alias>
</fontconfig>)";
    FcConfig* config = FcConfigCreate();
    EXPECT_TRUE(
        FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kAliases), FcTrue));
    EXPECT_TRUE(FcConfigAppFontAddDir(
        config, reinterpret_cast<const FcChar8*>(PLX_TEST_DATA_DIR "/FontSupport")));
    auto locator = std::make_shared<plx::FontSupport::FcFontLocator>(config);
    FcConfigDestroy(config);
    return locator;
}

} // namespace plx::test
