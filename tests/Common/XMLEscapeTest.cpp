/*
 * Pins how characters become XML text in two encodings: ASCII with numeric references, and UTF-8
 * with only the markup characters escaped. In both, forbidden characters turn into a tab and lone
 * surrogates vanish, and one test compares the two forms on the same input to keep them in step.
 * ToXMLUTF8 makes the same replacements but leaves markup alone.
 */
#include "Common/XMLEscape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plx::Common;
using plx::UString;

namespace {

std::string EscapeChar(char32_t cp) {
    // The longest form, "&#x10FFFF;", has 10 characters, and the terminator makes 11. The buffer
    // is read back as a C string, so even the empty result for a surrogate has to be terminated.
    char buf[11];
    XMLEscapeChar(cp, buf);
    return buf;
}

UString Units(std::u16string s) {
    return UString(s.data(), s.size());
}

} // namespace

// The references have two, four or six hex digits: 0xFE gives two, 0xFF already four (00FF), and
// 0x1F600 six (01F600).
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
        // Characters that XML forbids even as references: what the UTF-8 form writes.
        {0x00, "&#x09;"},
        {0x07, "&#x09;"},
        {0x1F, "&#x09;"},
        {0xD800, ""},
        {0xDFFF, ""},
        {0xFFFE, "&#x09;"},
        {0xFFFF, "&#x09;"},
        {0x110000, "&#xFFFD;"},
        {0xFFFFFFFF, "&#xFFFD;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<uint32_t>(c.cp));
        EXPECT_EQ(c.out, EscapeChar(c.cp));
    }
}

TEST(XMLEscapeTest, EscapeAsciiJoinsPairsAndDropsLoneSurrogates) {
    // A joined pair is written with five digits here, unlike the padded &#x01F600; that
    // XMLEscapeChar gives for the same character.
    EXPECT_EQ("&#x1F600;", XMLEscapeAscii(Units({0xD83D, 0xDE00})));
    EXPECT_EQ("a&#x0A;&#xE9;&lt;", XMLEscapeAscii(UString(u"a\n\u00E9<")));
    EXPECT_EQ("A", XMLEscapeAscii(Units({0xD800, 0x41, 0xDC00})));
    EXPECT_EQ("x", XMLEscapeAscii(Units({0x78, 0xD83D})));
    EXPECT_EQ("&#x09;&#x09;", XMLEscapeAscii(Units({0x01, 0xFFFF})));
}

// Both encodings of the XML form write the same characters for what XML cannot hold.
TEST(XMLEscapeTest, AsciiAndUTF8AgreeOnForbiddenCharacters) {
    const std::u16string texts[] = {
        {0x41, 0x0000, 0x42}, {0x0007, 0x001F}, {0xFFFE, 0x43, 0xFFFF},
        {0xD800, 0x44},       {0x45, 0xDC00},   {0xD83D, 0xDE00, 0x0000},
    };
    for (const std::u16string& text : texts) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<int>(text.begin(), text.end())));
        // The ASCII form's references read back as the UTF-8 form's characters.
        std::string ascii = XMLEscapeAscii(Units(text));
        // Each pass removes one reference and the tab put in its place cannot match again, so the
        // loop ends.
        for (size_t at; (at = ascii.find("&#x09;")) != std::string::npos;)
            ascii.replace(at, 6, "\t");
        // One replacement is enough, because no text above holds more than one pair.
        if (size_t at = ascii.find("&#x1F600;"); at != std::string::npos)
            ascii.replace(at, 9, "\xF0\x9F\x98\x80");
        EXPECT_EQ(XMLEscapeUTF8(Units(text)), ascii);
    }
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
    // The explicit length of 7 carries the text past its embedded NUL, which must come out as the
    // second tab.
    EXPECT_EQ("&gt;\t\n\r\t\xC3\xA9", XMLEscapeString(std::string(">\x01\n\r\0\xC3\xA9", 7)));
    EXPECT_EQ("\xE2\x82\xAC\t", XMLEscapeUTF8(Units({0x20AC, 0x1B})));
}
