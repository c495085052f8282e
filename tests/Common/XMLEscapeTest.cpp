#include "Common/XMLEscape.h"

#include <gtest/gtest.h>

#include <string>

using namespace plx::Common;
using plx::UString;

namespace {

std::string EscapeChar(char32_t cp) {
    char buf[11];
    XMLEscapeChar(cp, buf);
    return buf;
}

UString Units(std::u16string s) {
    return UString(s.data(), s.size());
}

} // namespace

TEST(XMLEscapeTest, EscapeCharPicksTheShortestAllowedForm) {
    struct Case {
        char32_t cp;
        const char* out;
    } cases[] = {
        {'a', "a"},
        {'"', "&quot;"},
        {'&', "&amp;"},
        {'<', "&lt;"},
        {'>', "&gt;"},
        {'\t', "&#x09;"},
        {'\n', "&#x0A;"},
        {0x7F, "&#x7F;"},
        {0xE9, "&#xE9;"},
        {0xFE, "&#xFE;"},
        {0xFF, "&#x00FF;"},
        {0x20AC, "&#x20AC;"},
        {0xFFFD, "&#xFFFD;"},
        {0x1F600, "&#x01F600;"},
        {0x10FFFF, "&#x10FFFF;"},
        // Characters that XML forbids even as references become U+FFFD.
        {0x00, "&#xFFFD;"},
        {0x07, "&#xFFFD;"},
        {0x1F, "&#xFFFD;"},
        {0xD800, "&#xFFFD;"},
        {0xDFFF, "&#xFFFD;"},
        {0xFFFE, "&#xFFFD;"},
        {0xFFFF, "&#xFFFD;"},
        {0x110000, "&#xFFFD;"},
        {0xFFFFFFFF, "&#xFFFD;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<uint32_t>(c.cp));
        EXPECT_EQ(c.out, EscapeChar(c.cp));
    }
}

TEST(XMLEscapeTest, EscapeAsciiJoinsPairsAndReplacesLoneSurrogates) {
    EXPECT_EQ("&#x1F600;", XMLEscapeAscii(Units({0xD83D, 0xDE00})));
    EXPECT_EQ("a&#x0A;&#xE9;&lt;", XMLEscapeAscii(UString(u"a\n\u00E9<")));
    EXPECT_EQ("&#xFFFD;A&#xFFFD;", XMLEscapeAscii(Units({0xD800, 0x41, 0xDC00})));
    EXPECT_EQ("x&#xFFFD;", XMLEscapeAscii(Units({0x78, 0xD83D})));
    EXPECT_EQ("&#xFFFD;&#xFFFD;", XMLEscapeAscii(Units({0x01, 0xFFFF})));
}

TEST(XMLEscapeTest, ToXMLUTF8ReplacesWhatXMLCannotHold) {
    struct Case {
        const char* name;
        std::u16string in;
        std::string out;
    } cases[] = {
        {"bell", {0x07}, "\t"},
        {"line feed", {0x0A}, "\n"},
        {"nul", {0x00, 0x41}, "\tA"},
        {"noncharacters", {0xFFFE, 0xFFFF}, "\t\t"},
        {"lone low surrogate", {0xDC00}, ""},
        {"final high surrogate", {0x41, 0xD800}, "A"},
        {"high surrogate before a letter", {0xD800, 0x41}, "A"},
        {"pair", {0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
        {"specials stay", u"<&>", "<&>"},
        {"multibyte", u"\u00E9\u20AC", "\xC3\xA9\xE2\x82\xAC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.out, ToXMLUTF8(Units(c.in)));
    }
}

TEST(XMLEscapeTest, EscapeStringAndUTF8EscapeTheSpecials) {
    EXPECT_EQ("a&lt;b&amp;&quot;c&quot;", XMLEscapeUTF8(UString(u"a<b&\"c\"")));
    EXPECT_EQ("&gt;\t\n\r\t\xC3\xA9", XMLEscapeString(std::string(">\x01\n\r\0\xC3\xA9", 7)));
    EXPECT_EQ("\xE2\x82\xAC\t", XMLEscapeUTF8(Units({0x20AC, 0x1B})));
}
