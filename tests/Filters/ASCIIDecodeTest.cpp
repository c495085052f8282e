/*
 * Runs two text decoders and a run-length decoder over short inputs with known output, and checks
 * where the text decoders leave their source. Table tests go through RunCases, which builds a
 * decoder by way of Make and compares the whole output. The position tests build the decoder
 * directly, read from it, then take the source back with ReleaseAttachedFilter to see which bytes
 * are still unread. Ascii85Encode supplies the input of the round trip, so that test needs encoder
 * and decoder to agree.
 */
#include "Filters/ASCII85Decode.h"
#include "Filters/ASCIIHexDecode.h"
#include "Filters/RunLengthDecode.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Support/DecodeAll.h"

using plx::Filters::ASCII85Decode;
using plx::Filters::ASCIIHexDecode;
using plx::Filters::Filter;
using plx::Filters::RunLengthDecode;
using plx::test::DecodeAllString;
using namespace std::string_literals;

namespace {

template <class Decoder> std::unique_ptr<Filter> Make(std::unique_ptr<Filter> src) {
    return std::make_unique<Decoder>(std::move(src));
}

// The texts are std::string so that a literal with the s suffix keeps its embedded NUL bytes; a
// plain literal would be cut at the first one.
struct Case {
    const char* name;
    std::string input;
    std::string expected;
};

// Every case is also decoded from one-byte source windows with one-byte reads, so groups
// and runs that span refills are covered alike.
template <class Decoder> void RunCases(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, DecodeAllString(Make<Decoder>, c.input));
        EXPECT_EQ(c.expected, DecodeAllString(Make<Decoder>, c.input, {1, 1}));
    }
}

// A plain base-85 encoder (no "z" shortcut) with a line break every 10 characters.
std::string Ascii85Encode(const std::string& data) {
    std::string out;
    for (size_t i = 0; i < data.size(); i += 4) {
        const size_t n = std::min<size_t>(4, data.size() - i);
        uint32_t v = 0;
        // Bytes beyond the end count as zero. The cast to uint8_t keeps a byte of 0x80 or more
        // from being sign-extended over the bytes already in v.
        for (size_t k = 0; k < 4; ++k) v = v << 8 | (k < n ? static_cast<uint8_t>(data[i + k]) : 0);
        char group[5];
        for (int k = 4; k >= 0; --k) {
            // Digits come out least significant first, so the group is filled from the back. A
            // lone "o" is 0x6F000000, whose leading digits 35 and 57 give "DZ".
            group[k] = static_cast<char>('!' + v % 85);
            v /= 85;
        }
        // n bytes need n + 1 digits, so a full group writes five characters and a single byte
        // writes two.
        out.append(group, n + 1);
        // i grows by 4, so this holds on the tenth group of each ten, which puts a break after
        // every 50 characters.
        if (i % 40 == 36) out += "\r\n";
    }
    return out + "~>";
}

} // namespace

TEST(ASCII85DecodeTest, DecodesGroupsShortcutsAndEndings) {
    RunCases<ASCII85Decode>({
        {"partial last group", "87cURDZ~>", "Hello"},
        {"missing end marker", "87cURDZ", "Hello"},
        {"z is four zero bytes", "z~>", std::string(4, '\0')},
        {"five ! are four zero bytes", "!!!!!~>", std::string(4, '\0')},
        {"white space inside a group", "8 7\tc\nU\rR\fD\0Z~>"s, "Hello"},
        {"end marker alone", "~>", ""},
        {"tilde ends the data whatever follows", "87cURDZ~x87cUR", "Hello"},
        {"one lone character yields nothing", "8~>", ""},
        {"empty input", "", ""},
    });
}

TEST(ASCII85DecodeTest, LeavesTheByteAfterALoneTildeUnread) {
    ASCII85Decode dec(plx::test::MakeSource("87cURDZ~xyz"));
    EXPECT_EQ("Hello", std::string(plx::test::AsText(plx::test::ReadToEnd(dec))));
    dec.Flush();
    auto src = dec.ReleaseAttachedFilter();
    EXPECT_EQ("xyz", std::string(plx::test::AsText(plx::test::ReadToEnd(*src))));
}

TEST(ASCII85DecodeTest, RoundTripsEveryByteValueAndLength) {
    std::string data;
    for (int i = 0; i < 1000; ++i) data += static_cast<char>((i * 37 + i / 7) & 0xFF);
    for (size_t n : {size_t(0), size_t(1), size_t(2), size_t(3), size_t(4), size_t(999)}) {
        SCOPED_TRACE(n);
        const std::string part = data.substr(0, n);
        EXPECT_EQ(part, DecodeAllString(Make<ASCII85Decode>, Ascii85Encode(part), {3, 0}));
    }
}

// A digit is worth up to 16 here: "1G" is 1 * 16 + 16 = 32, a space. The NUL literal is split
// because "\042" would be read as one octal escape.
TEST(ASCIIHexDecodeTest, DecodesDigitsAndStopsAtAnythingElse) {
    RunCases<ASCIIHexDecode>({
        {"pairs with spaces", "48 65 6C 6c 6F>", "Hello"},
        {"odd digit count is completed with 0", "414>", "A@"},
        {"invalid character ends the data", "4x41", "@"},
        {"G counts sixteen", "1G", " "},
        {"NUL ends the data",
         "41\0"
         "42"s,
         "A"},
        {"backspace and vertical tab are white space", "4\b1\v42", "AB"},
        {"empty input", "", ""},
        {"end marker alone", ">", ""},
    });
}

TEST(ASCIIHexDecodeTest, FlushLeavesTheSourceRightAfterTheEndMarker) {
    ASCIIHexDecode dec(plx::test::MakeSource("4142> EI rest"));
    EXPECT_EQ("AB", std::string(plx::test::AsText(plx::test::ReadToEnd(dec))));
    dec.Flush();
    auto src = dec.ReleaseAttachedFilter();
    EXPECT_EQ(" EI rest", std::string(plx::test::AsText(plx::test::ReadToEnd(*src))));
}

// Only Begin is called, so 'A' is decoded but not consumed when the source is released; the source
// must still stand behind the '>'.
TEST(ASCIIHexDecodeTest, ReleasedSourceStandsAfterTheBytesUsed) {
    ASCIIHexDecode dec(plx::test::MakeSource("41> tail"));
    EXPECT_EQ('A', *dec.Begin());
    auto src = dec.ReleaseAttachedFilter();
    EXPECT_EQ(nullptr, dec.GetAttachedFilter());
    dec.Flush(); // nothing left to report to
    EXPECT_EQ(" tail", std::string(plx::test::AsText(plx::test::ReadToEnd(*src))));
}

// A length byte below 128 copies that many bytes plus one, and one above 128 repeats the next byte
// 257 minus length times: 0xFE gives 3, 0x81 gives 128. The literals are split because a hex
// escape would swallow a following "a" or "b" as further digits.
TEST(RunLengthDecodeTest, DecodesLiteralAndRepeatedRuns) {
    RunCases<RunLengthDecode>({
        {"literal then repeat then end",
         "\x02"
         "abc"
         "\xFE"
         "z"
         "\x80",
         "abczzz"},
        {"shortest repeat",
         "\xFF"
         "x",
         "xx"},
        {"longest repeat",
         "\x81"
         "x",
         std::string(128, 'x')},
        {"longest literal", std::string("\x7F") + std::string(128, 'q'), std::string(128, 'q')},
        {"input ends inside a literal run",
         "\x05"
         "ab",
         "ab"},
        {"input ends before the repeated byte",
         "\x00"
         "a"
         "\x85"s,
         "a"},
        {"nothing after the end code",
         "\x00"
         "a"
         "\x80"
         "\x00"
         "b"s,
         "a"},
        {"empty input", "", ""},
    });
}
