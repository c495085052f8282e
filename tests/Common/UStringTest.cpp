/*
 * Checks UString's conversions in both directions: bytes in several encodings become UTF-16 units,
 * and units become escaped ASCII, UTF-8, UTF-32 and PDF text. Comparison, substrings and
 * assignment follow. The larger tests loop over tables of cases, with SCOPED_TRACE naming the row
 * that failed. Results are compared with their full length, so zero units inside a text count. The
 * buffer conversions are also called with a null buffer and size 0, which yields the size needed.
 */
#include "Common/UString.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Support/Raises.h"

using plx::UString;

namespace {

// Taking ints lets callers write values such as 0xE9 without a cast, and push_back keeps zero
// bytes as data.
std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s.push_back(static_cast<char>(b));
    return s;
}

// Passing the length keeps units after an embedded zero, which a plain pointer comparison would
// lose.
std::u16string Units(const UString& s) {
    return std::u16string(s.CStr(), s.GetLength());
}

// Trims the vector to the count the call returns, so the result shows how much of the offered room
// was used.
std::vector<uint8_t> PDFText(const UString& s, size_t size) {
    std::vector<uint8_t> out(size);
    out.resize(s.ToPDFTextBuffer(out.data(), out.size()));
    return out;
}

} // namespace

// For e_pdftext the leading bytes choose the decoding: FE FF is big-endian UTF-16, FF FE
// little-endian, EF BB BF UTF-8, and anything else falls back to PDFDoc. A marker that is cut
// short is text: EF BB alone gives two characters.
TEST(UStringTest, DecodesEveryEncoding) {
    struct Case {
        const char* name;
        std::string data;
        int32_t length; // -2: the data's size
        UString::Encoding enc;
        // Where a zero ends the decoding, the length still counts the remaining input: the five
        // bytes "ab\0cd" as ASCII give a, b and three zero units. UTF-8 with an explicit length
        // differs, as it decodes past the zero.
        std::u16string expected;
    } cases[] = {
        {"ascii to NUL", "abc", -1, UString::e_ascii, u"abc"},
        {"ascii keeps length past NUL", std::string("ab\0cd", 5), 5, UString::e_ascii,
         std::u16string(u"ab\0\0\0", 5)},
        {"ascii high bytes", Bytes({0xE9, 0x80}), -2, UString::e_ascii, u"\u00E9\u0080"},
        {"pdfdoc", Bytes({'a', 0x80, 0xA0, 0x18, 0x93}), -2, UString::e_pdfdoc,
         u"a\u2022\u20AC\u02D8\uFB01"},
        {"pdfdoc undefined", Bytes({0x7F, 0xAD, 0x01, 0x9F}), -2, UString::e_pdfdoc,
         u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"pdfdoc stops at NUL", Bytes({'a', 0, 'b'}), -2, UString::e_pdfdoc,
         std::u16string(u"a\0\0", 3)},
        {"winansi", Bytes({'a', 0x80, 0x9F, 0x01, 0xE9}), -2, UString::e_winansi,
         u"a\u20AC\u0178\u0001\u00E9"},
        {"winansi undefined", Bytes({0x81, 0x8D, 0x8F, 0x90, 0x9D}), -2, UString::e_winansi,
         u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"pdftext big-endian", Bytes({0xFE, 0xFF, 0x00, 0x41, 0x00, 0x42}), -2, UString::e_pdftext,
         u"AB"},
        {"pdftext little-endian", Bytes({0xFF, 0xFE, 0x41, 0x00}), -2, UString::e_pdftext, u"A"},
        {"pdftext marker alone", Bytes({0xFE, 0xFF}), -2, UString::e_pdftext, u""},
        {"pdftext odd byte ignored", Bytes({0xFE, 0xFF, 0x04, 0x16, 0x00}), -2, UString::e_pdftext,
         u"\u0416"},
        {"pdftext zero pair ends", Bytes({0xFE, 0xFF, 0x00, 0x41, 0, 0, 0x00, 0x42}), -2,
         UString::e_pdftext, std::u16string(u"A\0\0", 3)},
        {"pdftext without marker", Bytes({0x41, 0x62, 0x80}), -2, UString::e_pdftext, u"Ab\u2022"},
        {"pdftext one byte", Bytes({0xFE}), -2, UString::e_pdftext, u"\u00FE"},
        {"pdftext utf8",
         Bytes({0xEF, 0xBB, 0xBF, 'a', 0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80}),
         -2,
         UString::e_pdftext,
         {u'a', 0xE9, 0xD83D, 0xDE00}},
        {"pdftext utf8 bad bytes", Bytes({0xEF, 0xBB, 0xBF, 0xFF, 'b', 0xC3}), -2,
         UString::e_pdftext, u"\uFFFDb\uFFFD"},
        {"pdftext utf8 marker alone", Bytes({0xEF, 0xBB, 0xBF}), -2, UString::e_pdftext, u""},
        {"pdftext two marker bytes", Bytes({0xEF, 0xBB}), -2, UString::e_pdftext, u"\u00EF\u00BB"},
        {"utf16be with marker", Bytes({0xFE, 0xFF, 0x00, 0x41}), -2, UString::e_utf16be, u"A"},
        {"utf16be odd length", Bytes({0x00, 0x41, 0x00}), -2, UString::e_utf16be, u"A"},
        {"utf16be pair", Bytes({0xD8, 0x3D, 0xDE, 0x00}), -2, UString::e_utf16be, {0xD83D, 0xDE00}},
        {"utf8 to NUL", Bytes({0xE2, 0x82, 0xAC, 0, 'x'}), -1, UString::e_utf8, u"\u20AC"},
        {"utf8 with length", Bytes({'a', 0, 0xC3, 0xA9}), -2, UString::e_utf8,
         std::u16string(u"a\0\u00E9", 3)},
        {"bytes", Bytes({'a', 0xFF}), -2, UString::e_bytes, u"a\u00FF"},
        {"empty", "", 0, UString::e_pdfdoc, u""},
        {"unknown encoding", "abc", 3, static_cast<UString::Encoding>(7), u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only -2 is translated here. A length of -1 must reach the constructor unchanged, because
        // there it means that the text ends at its NUL.
        const int32_t length = c.length == -2 ? static_cast<int32_t>(c.data.size()) : c.length;
        EXPECT_EQ(c.expected, Units(UString(c.data.data(), length, c.enc)));
        // The flat entry point replaces an existing text.
        plx::UStringBody body = u"old";
        plx::IMPL_PLX_UStringAssignAscii(body, c.data.data(), length, c.enc);
        EXPECT_EQ(c.expected, body);
    }
}

// Each body starts as "old", so an empty body afterwards proves that a failed decode clears the
// previous text instead of keeping it.
TEST(UStringTest, DecodeErrorsLeaveTheBodyEmpty) {
    const char* fn = "plx::IMPL_PLX_UStringAssignAscii";
    // ASCII and UTF-8 are absent because they accept -1 and read up to the NUL.
    for (auto enc : {UString::e_pdfdoc, UString::e_winansi, UString::e_pdftext, UString::e_utf16be,
                     UString::e_bytes}) {
        SCOPED_TRACE(enc);
        plx::UStringBody body = u"old";
        EXPECT_RAISES_IN(plx::IMPL_PLX_UStringAssignAscii(body, "ab", -1, enc), "buf_sz>-1",
                         "Buffer size is negative", fn);
        EXPECT_TRUE(body.empty());
    }
    plx::UStringBody body = u"old";
    EXPECT_RAISES_IN(plx::IMPL_PLX_UStringAssignAscii(body, nullptr, 3, UString::e_ascii), "buf",
                     "", fn);
    EXPECT_TRUE(body.empty());

    body = u"old";
    // 0xC3 opens a two-byte sequence, but 0x28 is no continuation byte. The 'a' decoded before the
    // error is discarded too.
    const std::string bad = Bytes({'a', 0xC3, 0x28});
    EXPECT_RAISES_MSG(plx::IMPL_PLX_UStringAssignAscii(body, bad.data(), 3, UString::e_utf8),
                      "Invalid UTF8 data");
    EXPECT_TRUE(body.empty());
    EXPECT_RAISES_MSG(UString(std::string(bad)), "Invalid UTF8 data");
}

TEST(UStringTest, ConstructsFromUnitsAndWideStrings) {
    EXPECT_EQ(u"abc", Units(UString(u"abc")));
    EXPECT_EQ(std::u16string(u"a\0b", 3), Units(UString(u"a\0b", 3)));
    // A std::string is decoded as UTF-8, so the two bytes C3 A9 become the single unit U+00E9.
    EXPECT_EQ(u"\u00E9", Units(UString(std::string("\xC3\xA9"))));
    EXPECT_TRUE(UString().IsEmpty());
    EXPECT_EQ(u"x", plx::IMPL_PLX_UStringCreateChar(u'x'));

    // The wide text holds the emoji as one element, 0x1F600, which must become the pair D83D DE00.
    // The lone DC00 passes unchanged, and ToWString restores both.
    const std::u16string wide_units = {0x41, 0x20AC, 0xD83D, 0xDE00, 0xDC00};
    const wchar_t wide[] = {0x41, 0x20AC, 0x1F600, 0xDC00, 0};
    EXPECT_EQ(wide_units, Units(UString(wide)));
    EXPECT_EQ(wide_units, Units(UString(std::wstring(wide))));
    EXPECT_EQ(std::wstring(wide), UString(wide).ToWString());
    // 0x110000 is one above the last Unicode code point.
    const wchar_t too_big[] = {0x110000, 0};
    EXPECT_RAISES_MSG(UString{too_big}, "UTF32 codepoint is out of range");
}

// A unit outside ASCII turns into a six-character escape with four hex digits. Escapes work on
// units, not characters, so an emoji yields two of them.
TEST(UStringTest, ConvertsToEscapedAscii) {
    EXPECT_EQ("a\\U00E9\\U20AC", UString(u"a\u00E9\u20AC").ToAscii());
    EXPECT_EQ("\\UD83D\\UDE00", UString(u"\U0001F600").ToAscii());
    const UString s(u"ab\u00E9c");
    // The size needed is 2 for "ab", 6 for the escape and 1 for "c".
    EXPECT_EQ(9u, s.ToAsciiBuffer(nullptr, 0));
    char buf[16] = {};
    // Only whole pieces are written.
    EXPECT_EQ(2u, s.ToAsciiBuffer(buf, 7));
    EXPECT_EQ(8u, s.ToAsciiBuffer(buf, 8));
    EXPECT_EQ(std::string("ab\\U00E9"), std::string(buf, 8));
    EXPECT_EQ(0u, s.ToAsciiBuffer(buf, 0));
    EXPECT_EQ(0u, UString().ToAsciiBuffer(buf, 16));

    std::ostringstream os;
    os << UString(u"x\u00FF");
    EXPECT_EQ("x\\U00FF", os.str());
}

TEST(UStringTest, ConvertsToUtf8) {
    const UString s(u"a\u00E9\U0001F600");
    const std::string utf8 = "a\xC3\xA9\xF0\x9F\x98\x80";
    EXPECT_EQ(utf8, s.ToUtf8());
    EXPECT_EQ(utf8.size(), s.ToUtf8Buffer(nullptr, 0));
    char buf[4];
    // Unlike ToAsciiBuffer, this conversion can stop inside a character: 4 bytes hold a, both
    // bytes of U+00E9 and only the first byte of the emoji.
    EXPECT_EQ(4u, s.ToUtf8Buffer(buf, 4));
    EXPECT_EQ(utf8.substr(0, 4), std::string(buf, 4));
    // A lone low surrogate is accepted on construction and is reported only when the text is
    // converted to UTF-8.
    EXPECT_RAISES_MSG(UString(u"\xDC00").ToUtf8(), "Bad UTF16 - leading low surrogate");
}

// Broken surrogates raise no error here. A high surrogate without its partner gives 0x81 and uses
// up the following unit, so D800, 0, 43 becomes 81, 43. A lone low surrogate is copied as it is.
TEST(UStringTest, ConvertsToUtf32) {
    struct Case {
        const char* name;
        std::u16string in;
        std::u32string out;
    } cases[] = {
        {"pair", {0xD83D, 0xDE00}, {0x1F600}},
        {"high then letter", {0xD83D, 0x0041}, {0x81}},
        {"lone low", {0xDC00, 0x42}, {0xDC00, 0x42}},
        {"final high", {0x41, 0xD800}, {0x41, 0x81}},
        {"high then zero", {0xD800, 0, 0x43}, {0x81, 0x43}},
        {"noncharacters", {0xFFFE, 0xFFFF}, {0xFFFE, 0xFFFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const UString s(c.in.data(), c.in.size());
        EXPECT_EQ(c.out, s.ToUtf32());
        EXPECT_EQ(c.out.size(), s.ToUtf32Buffer(nullptr, 0));
    }
    char32_t one[1] = {0};
    // The return value is the full length of 2 although only one element fits, so a result above
    // the buffer size means the output was cut.
    EXPECT_EQ(2u, UString(u"ab").ToUtf32Buffer(one, 1));
    EXPECT_EQ(U'a', one[0]);
}

// PDFDoc bytes are used only if the whole text can be written that way. One Cyrillic letter
// switches everything to marked big-endian UTF-16, so 'A' grows from 41 to 00 41. A zero unit or a
// soft hyphen forces the same switch, while empty text gets no marker.
TEST(UStringTest, ConvertsToPDFText) {
    struct Case {
        const char* name;
        std::u16string in;
        std::vector<uint8_t> out;
    } cases[] = {
        {"pdfdoc", u"Ab", {0x41, 0x62}},
        {"euro in pdfdoc", u"A\u20AC", {0x41, 0xA0}},
        {"cyrillic", u"A\u0416", {0xFE, 0xFF, 0x00, 0x41, 0x04, 0x16}},
        {"zero unit", std::u16string(u"A\0", 2), {0xFE, 0xFF, 0x00, 0x41, 0x00, 0x00}},
        {"soft hyphen", u"\u00AD", {0xFE, 0xFF, 0x00, 0xAD}},
        {"empty", u"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const UString s(c.in.data(), c.in.size());
        // The size query has to agree with what is written when there is ample room.
        EXPECT_EQ(c.out.size(), s.ToPDFTextBuffer(nullptr, 0));
        EXPECT_EQ(c.out, PDFText(s, 64));
    }
    const UString cyr(u"A\u0416");
    // The full form takes 6 bytes. Room for 5 holds the marker and one whole unit, 4 bytes, and
    // room for 1 cannot hold the marker, so nothing is written.
    EXPECT_EQ(std::vector<uint8_t>({0xFE, 0xFF, 0x00, 0x41}), PDFText(cyr, 5));
    EXPECT_EQ(std::vector<uint8_t>(), PDFText(cyr, 1));
    EXPECT_EQ(std::vector<uint8_t>({0x41}), PDFText(UString(u"Ab"), 1));
}

TEST(UStringTest, ComparesAndEditsUnits) {
    // A text that is a prefix of the other sorts first. Otherwise the first differing unit
    // decides, whatever the lengths, so "b" is above "abc".
    EXPECT_EQ(-1, UString(u"ab").Compare(UString(u"abc")));
    EXPECT_EQ(1, UString(u"b").Compare(UString(u"abc")));
    EXPECT_EQ(0, UString(u"abc").Compare(UString(u"abc")));
    EXPECT_EQ(1, UString(u"\uFFFF").Compare(UString(u"a"))); // units compare unsigned
    EXPECT_TRUE(UString(u"a") != UString(u"ab"));
    EXPECT_FALSE(UString(u"a") != UString(u"a"));

    const UString abc(u"abc");
    EXPECT_EQ(u"bc", Units(abc.SubStr(1, -1)));
    EXPECT_EQ(u"b", Units(abc.SubStr(1, 1)));
    // A start equal to the length is valid and gives an empty text; one past that throws, as does
    // a negative start.
    EXPECT_EQ(u"", Units(abc.SubStr(3, 2)));
    EXPECT_THROW(abc.SubStr(4, 1), std::out_of_range);
    EXPECT_THROW(abc.SubStr(-1, 1), std::out_of_range);

    UString s(u"hello");
    // The source must be read before the old text is dropped or overwritten, or "ell" would be
    // lost.
    s.Assign(s.CStr() + 1, 3); // a source inside the string itself
    EXPECT_EQ(u"ell", Units(s));
    // A length of -1 stops at the first zero unit, so the z behind it is not taken.
    s.Assign(u"xy\0z", -1);
    EXPECT_EQ(u"xy", Units(s));
    s += UString(u"z");
    EXPECT_EQ(u"xyz", Units(s));
    EXPECT_EQ(u"xyzxyz", Units(s + s));
    UString copy(s);
    // Giving copy a new value must not show through in s, from which it was constructed.
    copy = abc;
    EXPECT_EQ(u"abc", Units(copy));
    EXPECT_EQ(u"xyz", Units(s));
}
