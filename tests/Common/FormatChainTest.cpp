/*
 * Checks how linked pieces of text, numbers and bytes turn into one string. A chain is built from
 * front to back, each piece taking a pointer to the one before it, and the last piece is handed to
 * the writer, which outputs them in the order they were made. Format pieces produce no text but
 * change how later pieces of their kind are written, within that one write. The remaining tests
 * cover long chains, output longer than its reserve, the difference between appending and
 * replacing, and the rule that a piece stays inside the window it is given.
 */
#include "Common/FormatChain.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Common/FlexStringStream.h"

using plx::FlexStringStream;
using plx::FormatChain;

TEST(FormatChainTest, MixedPiecesFormatInOrder) {
    // Each piece is a named local because the next one takes its address, so the earlier pieces
    // stay alive until the chain has been written.
    const auto id = FormatChain::Text("id");
    const auto seven = FormatChain::UInt32(7, &id);
    const auto minus = FormatChain::Int64(-12, &seven);
    EXPECT_EQ("id7-12", FormatChain::ToStdString(minus));
}

TEST(FormatChainTest, EachKindWritesItsDefaultForm) {
    // The second byte shows that hex output is lower case, and the first that a leading zero is
    // kept: 01 and ab, two digits for each byte.
    const uint8_t bytes[] = {0x01, 0xAB};
    struct Case {
        const char* name;
        FormatChain piece;
        const char* expected;
    } cases[] = {
        {"double", FormatChain::Double(0.5), "0.5"},
        {"double exponent", FormatChain::Double(-1.5e300), "-1.5e+300"},
        {"uint32", FormatChain::UInt32(4294967295u), "4294967295"},
        {"uint32 zero", FormatChain::UInt32(0), "0"},
        {"hex32", FormatChain::Hex32(0xDEADBEEF), "deadbeef"},
        {"int64", FormatChain::Int64(INT64_MIN), "-9223372036854775808"},
        {"text", FormatChain::Text("abc"), "abc"},
        {"bytes", FormatChain::Bytes(bytes, 2), "01ab"},
        {"empty text", FormatChain::Text(""), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, FormatChain::ToStdString(c.piece));
    }
}

TEST(FormatChainTest, FormatPiecesChangeLaterPiecesOfTheirKind) {
    using Make = FormatChain (*)(const FormatChain*);
    struct Case {
        const char* name;
        FormatChain::Kind kind;
        const char* format;
        // The value has to be linked behind a format piece that exists only inside the loop, so
        // each case supplies a function that builds it instead of a finished piece.
        Make make;
        const char* expected;
    } cases[] = {
        {"upper hex", FormatChain::e_hex32, "%X",
         [](const FormatChain* p) { return FormatChain::Hex32(0xabc, p); }, "ABC"},
        {"unsigned as signed", FormatChain::e_uint32, "%d",
         [](const FormatChain* p) { return FormatChain::UInt32(0xFFFFFFFF, p); }, "-1"},
        // Only the letter after the '%' counts: a width or a flag means signed decimal.
        {"width digit", FormatChain::e_hex32, "%08x",
         [](const FormatChain* p) { return FormatChain::Hex32(255, p); }, "255"},
        {"flag", FormatChain::e_hex32, "%#x",
         [](const FormatChain* p) { return FormatChain::Hex32(255, p); }, "255"},
        {"text before percent", FormatChain::e_hex32, "0x%X",
         [](const FormatChain* p) { return FormatChain::Hex32(255, p); }, "FF"},
        {"no percent", FormatChain::e_hex32, "",
         [](const FormatChain* p) { return FormatChain::Hex32(255, p); }, "255"},
        {"double", FormatChain::e_double, "%.3f",
         [](const FormatChain* p) { return FormatChain::Double(1.0 / 3, p); }, "0.333"},
        // 64-bit kinds ignore their formats.
        {"int64 fixed", FormatChain::e_int64, "%x",
         [](const FormatChain* p) { return FormatChain::Int64(-255, p); }, "-255"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto format = FormatChain::Format(c.kind, c.format);
        // The order matters: a format affects pieces after it, so the value takes the format as
        // its predecessor, and the chain is written from the value.
        const auto value = c.make(&format);
        EXPECT_EQ(c.expected, FormatChain::ToStdString(value));
    }
}

// Walks one chain through both states: "%X" turns the first 0xab into AB, the null format drops
// that setting, and the second 0xab comes out as ab.
TEST(FormatChainTest, NullFormatRestoresTheDefault) {
    const auto upper = FormatChain::Format(FormatChain::e_hex32, "%X");
    const auto a = FormatChain::Hex32(0xab, &upper);
    const auto reset = FormatChain::Format(FormatChain::e_hex32, nullptr, &a);
    const auto b = FormatChain::Hex32(0xab, &reset);
    EXPECT_EQ("ABab", FormatChain::ToStdString(b));
    // A second write starts again from the defaults.
    EXPECT_EQ("ab", FormatChain::ToStdString(FormatChain::Hex32(0xab)));
}

TEST(FormatChainTest, FormatPieceForAnUnknownKindChangesNothing) {
    // The cast makes a kind that the writer doesn't know. It has to be skipped rather than used as
    // an index, and the hex piece after it keeps its lower-case default.
    const auto bad = FormatChain::Format(static_cast<FormatChain::Kind>(40), "%X");
    const auto a = FormatChain::Hex32(0xab, &bad);
    EXPECT_EQ("ab", FormatChain::ToStdString(a));
}

TEST(FormatChainTest, LongChainMovesPieceListToTheHeap) {
    std::vector<FormatChain> pieces;
    // Reserving the full count up front is essential. The pieces refer to earlier elements by
    // address, and a reallocation during push_back would leave those pointers dangling.
    pieces.reserve(40);
    std::string expected;
    for (uint32_t i = 0; i < 40; ++i) {
        // The first piece gets a null predecessor, since back() on an empty vector is undefined.
        // From then on back() is still the previous piece when the new one is built.
        pieces.push_back(FormatChain::UInt32(i, i ? &pieces.back() : nullptr));
        expected += std::to_string(i);
    }
    EXPECT_EQ(expected, FormatChain::ToStdString(pieces.back()));
}

TEST(FormatChainTest, FormatLongerThanItsEstimateGrowsTheStream) {
    // A double reserves 16 bytes; this format needs far more and must neither be cut
    // nor write past the window.
    const auto format = FormatChain::Format(FormatChain::e_double, "%.40f");
    // 1e20 has 21 digits, so with the point and 40 decimals the text is 62 characters long. The
    // "|end" piece after it shows that the write position is still right once the stream has
    // grown.
    const auto value = FormatChain::Double(1e20, &format);
    const auto tail = FormatChain::Text("|end", &value);
    const std::string expected = "100000000000000000000." + std::string(40, '0') + "|end";
    EXPECT_EQ(expected, FormatChain::ToStdString(tail));
    FlexStringStream<256> flex;
    FormatChain::ToFlexString(tail, flex);
    EXPECT_EQ(expected, flex.View());
    // A signed format on an unsigned kind can need one byte more than reserved.
    const auto signed_fmt = FormatChain::Format(FormatChain::e_hex32, "%i");
    // Read as signed, 0x80000000 is -2147483648, which takes 11 characters. The largest unsigned
    // 32-bit value, 4294967295, takes 10.
    const auto hex = FormatChain::Hex32(0x80000000u, &signed_fmt);
    EXPECT_EQ("-2147483648", FormatChain::ToStdString(hex));
}

TEST(FormatChainTest, WriteToAppendsAfterExistingContent) {
    FlexStringStream<128> s;
    std::memcpy(s.Extend(4).data(), "key=", 4);
    const auto v = FormatChain::UInt32(42);
    // The returned view covers the whole stream, including the "key=" that was there before, and
    // not just the piece that was added.
    const auto buf = FormatChain::WriteTo(v, s);
    EXPECT_EQ("key=42", std::string(buf.data(), buf.size()));
    // Four characters of "key=" and two of "42" put the terminator at index 6.
    EXPECT_EQ(0, s.CStr()[6]);

    FlexStringStream<256> dest;
    std::memcpy(dest.Extend(3).data(), "old", 3);
    // Unlike WriteTo, this replaces what the destination held, so "old" must be gone.
    FormatChain::ToFlexString(v, dest);
    EXPECT_EQ("42", dest.View());
}

TEST(FormatChainTest, FormatPieceFillsOnlyTheWindow) {
    // The table is indexed by kind, and a null entry stands for the default form. The double entry
    // is set explicitly because this test bypasses the writer.
    const char* formats[FormatChain::kKindCount] = {};
    formats[FormatChain::e_double] = "%g";
    char window[8];
    // The '#' fill is renewed before each call, so every character past the window shows whether
    // it was touched.
    std::memset(window, '#', sizeof window);
    const auto text = FormatChain::Text("abcdef");
    // The result is the full length the piece needs, 6, although the window takes 4. A caller can
    // tell from this that the text was cut and how much room to provide.
    EXPECT_EQ(6u, FormatChain::FormatPiece(text, window, 4, formats));
    EXPECT_EQ("abcd####", std::string(window, 8));
    const uint8_t bytes[] = {0x01, 0xAB, 0xCD};
    std::memset(window, '#', sizeof window);
    // Bytes are written as whole digit pairs. A window of 5 has room for two pairs, and the fifth
    // character stays '#' rather than holding half a byte.
    EXPECT_EQ(6u, FormatChain::FormatPiece(FormatChain::Bytes(bytes, 3), window, 5, formats));
    EXPECT_EQ("01ab####", std::string(window, 8));
    std::memset(window, '#', sizeof window);
    EXPECT_EQ(6u, FormatChain::FormatPiece(FormatChain::Int64(-12345), window, 3, formats));
    EXPECT_EQ("-12#####", std::string(window, 8));
    std::memset(window, '#', sizeof window);
    // "0.0078125" has 9 characters. All 4 places of the window must hold text, so a terminator may
    // neither take the last one nor land behind it.
    EXPECT_EQ(9u, FormatChain::FormatPiece(FormatChain::Double(0.0078125), window, 4, formats));
    EXPECT_EQ("0.00####", std::string(window, 8));
}
