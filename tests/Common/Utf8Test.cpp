/*
 * Covers three UTF-8 helpers: validation of a whole string, decoding of one character, and finding
 * a length at which text can be cut. They work with explicit lengths, so a zero byte is ordinary
 * data.
 */
#include "Common/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using plx::Common::DecodeUtf8Char;
using plx::Common::IsValidUtf8;
using plx::Common::Utf8CutLength;

TEST(Utf8Test, ValidatesShortestFormsUpToTheLastCodePoint) {
    struct Case {
        const char* name;
        std::string bytes;
        bool valid;
    };
    // Overlong forms are refused even though their bits make sense: C0 AF would give 2F, which
    // fits one byte. F4 90 80 80 would be 0x110000, and ED A0 80 the surrogate D800.
    const Case cases[] = {
        {"empty", "", true},
        {"ASCII with NUL", std::string("a\0b", 3), true},
        {"two bytes", "caf\xC3\xA9", true},
        {"three bytes", "\xE2\x82\xAC", true},
        {"four bytes, last code point", "\xF4\x8F\xBF\xBF", true},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false},
        {"overlong two bytes", "\xC0\xAF", false},
        {"overlong three bytes", "\xE0\x80\xAF", false},
        {"overlong four bytes", "\xF0\x80\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"lone continuation byte", "a\x80", false},
        {"cut before its end", "\xE2\x82", false},
        {"lead byte F8", "\xF8\x88\x80\x80\x80", false},
        {"Latin-1 byte", "caf\xE9", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.valid, IsValidUtf8(c.bytes));
    }
}

TEST(Utf8Test, DecodesOneCharacterAndItsLength) {
    char32_t cp = 0;
    const auto* euro = reinterpret_cast<const uint8_t*>("\xE2\x82\xAC!");
    EXPECT_EQ(3u, DecodeUtf8Char(euro, 4, &cp));
    EXPECT_EQ(U'\u20AC', cp);
    // Zero means that no whole character is available, so a loop must not use it as a step.
    EXPECT_EQ(0u, DecodeUtf8Char(euro, 2, &cp));
    EXPECT_EQ(0u, DecodeUtf8Char(euro, 0, &cp));
}

TEST(Utf8Test, CutNeverSplitsACharacter) {
    const std::string text = "ab\xC3\xA9\xE2\x82\xAC"; // a b é €
    EXPECT_EQ(7u, Utf8CutLength(text, 10));
    EXPECT_EQ(7u, Utf8CutLength(text, 7));
    // Characters end at bytes 1, 2, 4 and 7. A limit of 6 falls inside the euro sign and moves
    // back to 4.
    EXPECT_EQ(4u, Utf8CutLength(text, 6));
    EXPECT_EQ(4u, Utf8CutLength(text, 4));
    EXPECT_EQ(2u, Utf8CutLength(text, 3));
    EXPECT_EQ(0u, Utf8CutLength(text, 0));
}

} // namespace
