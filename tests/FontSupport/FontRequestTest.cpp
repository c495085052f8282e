/*
 * Pins down how a font request becomes text: style bits give a weight and its name, and the
 * request parts are joined into cache keys. The plain key identifies the font, and the sized key
 * appends character size and resolution to it. Both tests are tables, so a change in the format
 * shows up as a changed row.
 */
#include "FontSupport/FontRequest.h"

#include <gtest/gtest.h>

namespace plx::FontSupport {
namespace {

TEST(FontRequestTest, WeightFromStyleBitsTakesTheFirstMatchingRule) {
    struct Case {
        uint32_t style;
        int weight;
        const char* name;
    };
    // Overlapping bits make the order of the rules matter: 0xF contains the bits of both 0x7 and
    // 0x9 and must give 1000, and 0xA contains those of 0x2 and 0x8 and must give 900.
    const Case cases[] = {
        {0x0, 500, ""},
        {0x1, 100, " Thin"},
        {0x2, 200, " ExtraLight"},
        {0x3, 300, " Light"},
        {0x4, 550, " Medium"},
        {0x5, 600, " SemiBold"},
        {0x6, 700, " Bold"},
        {0x7, 800, " Heavy"},
        {0x8, 900, " Black"},
        {0x9, 1000, " UltraBlack"},
        {0xF, 1000, " UltraBlack"},
        {0xA, 900, " Black"},
        {0x16, 700, " Bold"}, // the slanted bit does not count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        EXPECT_EQ(c.weight, WeightFromStyle(c.style));
        EXPECT_STREQ(c.name, WeightName(c.weight));
    }
}

TEST(FontRequestTest, KeysConcatenateTheRequestParts) {
    struct Case {
        const char* what;
        // Filled by position in the tables below, so reordering the fields of FontRequest would
        // change what the rows mean.
        FontRequest request;
        uint32_t char_size;
        uint32_t resolution;
        const char* name;
        const char* sized_name;
    };
    // A range is a start and a count, printed with an exclusive end: 0x41 and 26 give 41-5B, while
    // a count of 1 prints the start alone. Commas stand between ranges, so three ranges always
    // yield two, even when an empty one prints nothing. Size and resolution follow without a
    // separator: 768 and 72 become 76872.
    const Case cases[] = {
        {"bold oblique",
         {1, 0x16, 0, "Arial", {}, 0},
         768,
         72,
         "Arial Bold Oblique",
         "Arial Bold Oblique76872"},
        {"italic", {0, 0x10, 0, "Times", {}, 0}, 0, 0, "Times Italic", "Times Italic00"},
        {"nothing set", {}, 768, 96, "empty request", "empty request76896"},
        {"ranges",
         {0, 0, 0, "", {{0x41, 26}, {0x30, 1}}, 0},
         1,
         2,
         "U+41-5B,U+30",
         "U+41-5B,U+3012"},
        {"empty ranges keep their separators",
         {0, 0, 0, "F", {{0x20, 0}, {0x100, 0x100}, {0x7, 0}}, 0},
         0,
         0,
         "F,U+100-200,",
         "F,U+100-200,00"},
        {"language and marker",
         {0, 0x1, 24, "Mincho", {}, 1},
         0,
         0,
         "Mincho Thinja~fn~",
         "Mincho Thinja~fn~00"},
        {"other language", {0, 0, 7, "X", {}, 0}, 0, 0, "X", "X00"},
        {"Chinese and Korean", {0, 0, 13, "A", {}, 0}, 0, 0, "Azh-cn", "Azh-cn00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RequestKey key = MakeRequestKey(c.request, c.char_size, c.resolution);
        EXPECT_EQ(c.name, key.name);
        EXPECT_EQ(c.sized_name, key.sized_name);
    }
}

} // namespace
} // namespace plx::FontSupport
