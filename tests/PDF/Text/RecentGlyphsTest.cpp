#include "PDF/Text/RecentGlyphs.h"

#include <gtest/gtest.h>

#include <array>

namespace plx::PDF {
namespace {

// Fonts are told apart by their dictionaries' addresses only: any distinct addresses do.
std::array<char, 10> g_dictionaries;
const SDF::Obj* FontNumber(size_t i) {
    return reinterpret_cast<const SDF::Obj*>(&g_dictionaries.at(i));
}

GlyphFacts FactsOf(double x) {
    GlyphFacts facts;
    facts.box = {x, 0, x + 1, 1};
    facts.unit_count = 1;
    facts.units[0] = u'a';
    return facts;
}

TEST(RecentGlyphsTest, FindsWhatWasAddedForTheFontsStillHeld) {
    // Eight fonts are held; a ninth takes the slot of the first, which then knows none of
    // the first font's codes.
    RecentGlyphs recent;
    for (size_t font = 0; font < 9; ++font) recent.Add(FontNumber(font), 65, FactsOf(font));
    recent.Add(FontNumber(8), 66, FactsOf(80));
    struct Case {
        size_t font;
        uint32_t code;
        bool held;
        double x;
    } cases[] = {
        {0, 65, false, 0}, {1, 65, true, 1}, {7, 65, true, 7}, {8, 65, true, 8},
        {8, 66, true, 80}, {8, 67, false, 0}, {9, 65, false, 0}, {1, 256, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "font " << c.font << ", code " << c.code);
        const GlyphFacts* found = recent.Find(FontNumber(c.font), c.code);
        ASSERT_EQ(c.held, found != nullptr);
        if (found) EXPECT_EQ(c.x, found->box.x1);
    }
    EXPECT_EQ(nullptr, recent.Find(nullptr, 65));
}

TEST(RecentGlyphsTest, ClearForgetsEveryFontAndTheSlotsServeAgain) {
    RecentGlyphs recent;
    recent.Add(FontNumber(0), 65, FactsOf(1));
    recent.Add(FontNumber(1), 65, FactsOf(2));
    recent.Clear();
    EXPECT_EQ(nullptr, recent.Find(FontNumber(0), 65));
    EXPECT_EQ(nullptr, recent.Find(FontNumber(1), 65));
    // The font that comes back after Clear starts with no code known.
    recent.Add(FontNumber(1), 66, FactsOf(3));
    EXPECT_EQ(nullptr, recent.Find(FontNumber(1), 65));
    ASSERT_NE(nullptr, recent.Find(FontNumber(1), 66));
    EXPECT_EQ(3, recent.Find(FontNumber(1), 66)->box.x1);
}

} // namespace
} // namespace plx::PDF
