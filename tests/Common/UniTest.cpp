/*
 * Exercises the Unicode conversions at three levels: routines for a single code point, bulk
 * converters that report units read and written, and the drivers ToUTF16Native and
 * FromUTF16Native, which work through long input in chunks. A bulk converter stops quietly at a
 * cut sequence or a full output, while a driver raises an error if the input ends inside a
 * sequence. Nat routines use the host's byte order and Swp routines the opposite one, for which
 * the Swapped helpers prepare data.
 */
#include "Common/Uni.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <string>
#include <vector>

#include "Support/Raises.h"

using namespace plx::Uni;

namespace {

std::string UniBytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s.push_back(static_cast<char>(b));
    return s;
}

// The pointer is a view into s, so it is usable only while that string lives unchanged.
const UTF8Unit* U8(const std::string& s) {
    return reinterpret_cast<const UTF8Unit*>(s.data());
}

// If the driver raises, the local string is lost with whatever was already converted; a test that
// needs the partial output has to call the driver itself.
std::u16string ToU16(const std::string& utf8) {
    std::u16string out;
    ToUTF16Native(U8(utf8), utf8.size(), out);
    return out;
}

std::string ToU8(const std::u16string& units) {
    std::string out;
    FromUTF16Native(units.data(), units.size(), out);
    return out;
}

// Exchanges the bytes within each unit, 0x0041 to 0x4100, but keeps the order of units, so a high
// surrogate still comes before its low one. The cast drops the bits that the left shift pushes
// above 16.
std::u16string Swapped(std::u16string s) {
    for (auto& u : s) u = static_cast<char16_t>((u >> 8) | (u << 8));
    return s;
}

// Reverses all four bytes of each unit: 0x0001F600 becomes 0x00F60100.
std::u32string Swapped(std::u32string s) {
    for (auto& u : s) u = __builtin_bswap32(u);
    return s;
}

} // namespace

// Code points above U+FFFF become two units. For U+1F600, subtracting 0x10000 leaves 0xF600; its
// upper ten bits, 0x3D, give D83D and its lower ten, 0x200, give DE00.
TEST(UniTest, ToUTF16NativeDecodesEveryLength) {
    struct Case {
        const char* name;
        std::string in;
        std::u16string out;
    } cases[] = {
        {"empty", "", u""},
        {"ascii", "abc", u"abc"},
        {"two bytes", UniBytes({0xC3, 0xA9}), u"\u00E9"},
        {"euro", UniBytes({0xE2, 0x82, 0xAC}), u"\u20AC"},
        {"pair", UniBytes({0xF0, 0x9F, 0x98, 0x80}), {0xD83D, 0xDE00}},
        {"largest", UniBytes({0xF4, 0x8F, 0xBF, 0xBF}), {0xDBFF, 0xDFFF}},
        {"mixed", UniBytes({'a', 0xE2, 0x82, 0xAC, 'b'}), u"a\u20ACb"},
        {"nul inside", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.out, ToU16(c.in));
        // The std::string overload delivers the same units as raw bytes in host order, two for
        // each unit.
        std::string bytes;
        ToUTF16Native(U8(c.in), c.in.size(), bytes);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(c.out.data()), 2 * c.out.size()),
                  bytes);
    }
}

// Each row expects the text of the failed condition, the message and the name of the routine, so
// rewording or renaming a check in the converters means updating the rows here.
TEST(UniTest, MalformedInputRaisesWithTheRuleAndRoutine) {
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* cond;
        const char* message;
        const char* function;
    };
    // The lambdas store their own copy of the text because the calls run later, in the loop below,
    // when the argument is gone.
    const auto to16 = [](std::string s) { return [s] { ToU16(s); }; };
    const auto to8 = [](std::u16string s) { return [s] { ToU8(s); }; };
    const char* from8 = "plx::Uni::CodePoint_from_UTF8_Multi";
    // A lead byte must announce two to four bytes. Both a stray continuation byte 80 and the
    // five-byte lead F8 break this rule.
    const char* length_cond = "!((bytesNeeded < 2) || (bytesNeeded > 4))";
    // Continuation bytes carry 10 in their top two bits; 0x28 & 0xC0 is 0, so it is refused.
    const char* data_cond = "!( (inUnit & UInt8(0xC0)) != UInt8(0x80) )";
    // A value must need the length it was given. C0 80 decodes to 0, below the two-byte minimum
    // 0x80; E0 80 AF gives 0x2F, below 0x800; F0 8F BF BF gives 0xFFFF, below 0x10000.
    const char* overlong_cond = "cp >= kMinForLength[bytesNeeded]";
    const Case cases[] = {
        {"cut short", to16(UniBytes({0xE2, 0x82})), "writeCount>0",
         "Incomplete Unicode at end of string", "plx::Uni::ToUTF16Native"},
        {"cut short after text", to16(UniBytes({0x41, 0xE2, 0x82})), "writeCount>0",
         "Incomplete Unicode at end of string", "plx::Uni::ToUTF16Native"},
        {"lone continuation", to16(UniBytes({0x80})), length_cond, "Invalid UTF8 sequence length",
         from8},
        {"five-byte lead", to16(UniBytes({0xF8, 0x88, 0x80, 0x80, 0x80})), length_cond,
         "Invalid UTF8 sequence length", from8},
        {"bad continuation", to16(UniBytes({0xE2, 0x28, 0xA1})), data_cond, "Invalid UTF8 data",
         from8},
        {"encoded surrogate", to16(UniBytes({0xED, 0xA0, 0x80})),
         "!((0xD800 <= cp) && (cp <= 0xDFFF))", "Bad UTF8 code point", from8},
        {"above U+10FFFF", to16(UniBytes({0xF4, 0x90, 0x80, 0x80})), "cp <= 0x10FFFF",
         "UTF8 codepoint is out of range", from8},
        {"overlong NUL", to16(UniBytes({0xC0, 0x80})), overlong_cond, "Invalid UTF8 data", from8},
        {"overlong slash", to16(UniBytes({0xE0, 0x80, 0xAF})), overlong_cond, "Invalid UTF8 data",
         from8},
        {"overlong four bytes", to16(UniBytes({0xF0, 0x8F, 0xBF, 0xBF})), overlong_cond,
         "Invalid UTF8 data", from8},
        {"leading low surrogate", to8({0x41, 0xDC00}), "hiUnit <= 0xDBFF",
         "Bad UTF16 - leading low surrogate", "plx::Uni::CodePoint_from_UTF16Nat_Surrogate"},
        {"final high surrogate", to8({0x41, 0xD800}), "writeCount>0",
         "Incomplete Unicode at end of string", "plx::Uni::FromUTF16Native"},
        {"high surrogate before a letter", to8({0xD800, 0x41}),
         "!((loUnit < 0xDC00) || (0xDFFF < loUnit))", "Bad UTF16 - missing low surrogate",
         "plx::Uni::CodePoint_from_UTF16Nat_Surrogate"},
        {"swapped high surrogate before a letter",
         [] {
             // In memory order D800 reads as 0x00D8, which looks like an ordinary character. The
             // converter has to swap a unit before testing for surrogates, or this pair would
             // pass.
             const std::u16string in = Swapped(std::u16string{0xD800, 0x0041});
             UTF8Unit out[8];
             size_t r, w;
             UTF16Swp_to_UTF8(in.data(), in.size(), out, 8, &r, &w);
         },
         "!((loUnit < 0xDC00) || (0xDFFF < loUnit))", "Bad UTF16 - missing low surrogate",
         "plx::Uni::CodePoint_from_UTF16Swp_Surrogate"},
        {"UTF-32 above range to UTF-16",
         [] {
             const char32_t in[] = {0x110000};
             char16_t out[4];
             size_t r, w;
             UTF32Nat_to_UTF16Nat(in, 1, out, 4, &r, &w);
         },
         "cpIn <= 0x10FFFF", "UTF32 codepoint is out of range",
         "plx::Uni::CodePoint_to_UTF16Nat_Surrogate"},
        {"UTF-32 above range to swapped UTF-16",
         [] {
             // The swapped routine applies the same limit as the native one but words its message
             // differently.
             const char32_t in[] = {0x110000};
             char16_t out[4];
             size_t r, w;
             UTF32Nat_to_UTF16Swp(in, 1, out, 4, &r, &w);
         },
         "cpIn <= 0x10FFFF", "Bad UTF32 - out of range",
         "plx::Uni::CodePoint_to_UTF16Swp_Surrogate"},
        {"surrogate code point to UTF-16",
         [] {
             char16_t out[2];
             // The single code point routine is called directly because the bulk UTF-32 to UTF-16
             // converter lets surrogate values through.
             CodePoint_to_UTF16Nat(0xDC00, out, 2);
         },
         "false", "Bad UTF32 - surrogate code point", "plx::Uni::CodePoint_to_UTF16Nat"},
        {"surrogate value to UTF-8",
         [] {
             // Converting to UTF-8 refuses surrogate values, in contrast to converting UTF-32 to
             // UTF-16.
             const char32_t in[] = {0x41, 0xD800};
             UTF8Unit out[8];
             size_t r, w;
             UTF32Nat_to_UTF8(in, 2, out, 8, &r, &w);
         },
         "!((0xD800 <= cpIn) && (cpIn <= 0xDFFF))", "Bad UTF32 codepoint",
         "plx::Uni::CodePoint_to_UTF8_Multi"},
        {"above range to UTF-8",
         [] {
             UTF8Unit out[8];
             CodePoint_to_UTF8_Multi(0x110000, out, 8);
         },
         "cpIn <= 0x10FFFF", "UTF32 codepoint is out of range",
         "plx::Uni::CodePoint_to_UTF8_Multi"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_RAISES_IN(c.call(), c.cond, c.message, c.function);
    }
}

TEST(UniTest, DriverKeepsWhatWasConvertedBeforeTheFailure) {
    // E2 82 is the start of a three-byte character whose last byte is absent; the 41 before it is
    // complete.
    const std::string in = UniBytes({0x41, 0xE2, 0x82});
    std::u16string out;
    EXPECT_RAISES_MSG(ToUTF16Native(U8(in), in.size(), out), "Incomplete Unicode at end of string");
    // An error does not mean that the output is untouched: the finished 'A' stays in it.
    EXPECT_EQ(u"A", out);
}

TEST(UniTest, FromUTF16NativeEncodesEveryLength) {
    EXPECT_EQ("", ToU8(u""));
    EXPECT_EQ("abc", ToU8(u"abc"));
    EXPECT_EQ(UniBytes({0xC3, 0xA9, 0xE2, 0x82, 0xAC}), ToU8(u"\u00E9\u20AC"));
    EXPECT_EQ(UniBytes({0xF0, 0x9F, 0x98, 0x80}), ToU8({0xD83D, 0xDE00}));
    // These values sit at the length borders: 7FF is the last to fit two bytes, 800 the first to
    // need three, and FFFF the last that three can hold.
    EXPECT_EQ(UniBytes({0xDF, 0xBF, 0xE0, 0xA0, 0x80, 0xEF, 0xBF, 0xBF}),
              ToU8({0x07FF, 0x0800, 0xFFFF}));
}

TEST(UniTest, DriversConvertAcrossChunkBorders) {
    // A 4-byte sequence straddles the 8192-unit chunk of UTF-8 input and the 16384-byte
    // chunk of UTF-8 output.
    for (size_t lead : {8191u, 8190u, 16381u, 16382u, 16383u}) {
        // With 8191 letters only the first byte of the emoji falls into the first input chunk. On
        // the way back, 16381 letters leave 3 bytes in the output chunk, one too few for the
        // emoji.
        SCOPED_TRACE(lead);
        std::string utf8(lead, 'a');
        // The 3000 repeats add 21000 bytes, so the text runs past both chunk sizes for every lead.
        for (int i = 0; i < 3000; ++i) utf8 += UniBytes({0xF0, 0x9F, 0x98, 0x80, 0xE2, 0x82, 0xAC});
        const std::u16string units = ToU16(utf8);
        // Seven bytes of a repeat become three units, a surrogate pair and the euro sign. A
        // sequence lost or doubled at a border would change this count.
        EXPECT_EQ(lead + 3000 * 3, units.size());
        EXPECT_EQ(char16_t(0xD83D), units[lead]);
        EXPECT_EQ(utf8, ToU8(units));
    }
}

TEST(UniTest, EveryBulkConverterMapsBetweenForms) {
    // One text in every form: ASCII, two-, three- and four-byte UTF-8.
    const std::string utf8 = UniBytes({'A', 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80});
    const std::u16string u16 = {0x41, 0xE9, 0x20AC, 0xD83D, 0xDE00};
    const std::u32string u32 = {0x41, 0xE9, 0x20AC, 0x1F600};
    const std::u16string u16s = Swapped(u16);
    const std::u32string u32s = Swapped(u32);

    // Runs one converter over the whole text and requires that it reads all input and yields
    // exactly the expected units.
    const auto check = [](const auto& in, const auto& expected, auto fn) {
        // Four spare units let a converter that writes too much show up as a longer result instead
        // of being stopped by a full buffer.
        std::decay_t<decltype(expected)> out(expected.size() + 4, 0);
        size_t read = 0, written = 0;
        fn(in.data(), in.size(), out.data(), out.size(), &read, &written);
        EXPECT_EQ(in.size(), read);
        out.resize(written);
        EXPECT_EQ(expected, out);
    };
    // The converters take UTF8Unit pointers, so the UTF-8 text is copied into a string of that
    // type for check to pass on.
    const std::basic_string<UTF8Unit> b8(U8(utf8), utf8.size());
    {
        SCOPED_TRACE("from UTF-8");
        check(b8, u16, UTF8_to_UTF16Nat);
        check(b8, u16s, UTF8_to_UTF16Swp);
        check(b8, u32, UTF8_to_UTF32Nat);
        check(b8, u32s, UTF8_to_UTF32Swp);
    }
    {
        SCOPED_TRACE("to UTF-8");
        check(u16, b8, UTF16Nat_to_UTF8);
        check(u16s, b8, UTF16Swp_to_UTF8);
        check(u32, b8, UTF32Nat_to_UTF8);
        check(u32s, b8, UTF32Swp_to_UTF8);
    }
    {
        SCOPED_TRACE("UTF-16 to UTF-32");
        check(u16, u32, UTF16Nat_to_UTF32Nat);
        check(u16, u32s, UTF16Nat_to_UTF32Swp);
        check(u16s, u32, UTF16Swp_to_UTF32Nat);
        check(u16s, u32s, UTF16Swp_to_UTF32Swp);
    }
    {
        SCOPED_TRACE("UTF-32 to UTF-16");
        check(u32, u16, UTF32Nat_to_UTF16Nat);
        check(u32, u16s, UTF32Nat_to_UTF16Swp);
        check(u32s, u16, UTF32Swp_to_UTF16Nat);
        check(u32s, u16s, UTF32Swp_to_UTF16Swp);
    }
}

TEST(UniTest, ConvertersStopAtAFullOutputOrACutSequence) {
    // Starting at 9 makes the zeros below meaningful: the converter must have stored them.
    size_t read = 9, written = 9;
    char16_t out16[2] = {0, 0};
    const char32_t emoji[] = {0x1F600};
    // The emoji needs two units and only one is offered, so nothing is consumed and no half pair
    // is written.
    UTF32Nat_to_UTF16Nat(emoji, 1, out16, 1, &read, &written);
    EXPECT_EQ(0u, read);
    EXPECT_EQ(0u, written);

    // Surrogate values pass from UTF-32 to UTF-16 unchecked.
    const char32_t lone[] = {0xD800};
    UTF32Nat_to_UTF16Nat(lone, 1, out16, 2, &read, &written);
    EXPECT_EQ(1u, written);
    EXPECT_EQ(char16_t(0xD800), out16[0]);

    const std::u16string euro_x = u"\u20ACx";
    UTF8Unit out8[3];
    // The euro sign takes three bytes. With room for 2 it is not started; with room for 3 it is
    // written and x stays unread.
    UTF16Nat_to_UTF8(euro_x.data(), euro_x.size(), out8, 2, &read, &written);
    EXPECT_EQ(0u, read);
    EXPECT_EQ(0u, written);
    UTF16Nat_to_UTF8(euro_x.data(), euro_x.size(), out8, 3, &read, &written);
    EXPECT_EQ(1u, read);
    EXPECT_EQ(3u, written);

    // A high surrogate at the end may have its partner in the next piece of input. The count stops
    // before it, at 1, so a caller can resume there.
    const std::u16string high = {0x41, 0xD83D};
    UTF16Nat_to_UTF8(high.data(), high.size(), out8, 3, &read, &written);
    EXPECT_EQ(1u, read);
    EXPECT_EQ(1u, written);

    // F0 9F is half of a four-byte character and is left unread in the same way.
    const std::string cut = UniBytes({0x41, 0xF0, 0x9F});
    UTF8_to_UTF16Nat(U8(cut), cut.size(), out16, 2, &read, &written);
    EXPECT_EQ(1u, read);
    EXPECT_EQ(1u, written);
}

TEST(UniTest, CodePointRoutinesReportUnitsAndRoom) {
    UTF8Unit out8[4];
    EXPECT_EQ(2u, CodePoint_to_UTF8_Multi(0x7FF, out8, 4));
    EXPECT_EQ(3u, CodePoint_to_UTF8_Multi(0x800, out8, 4));
    EXPECT_EQ(3u, CodePoint_to_UTF8_Multi(0xFFFF, out8, 4));
    EXPECT_EQ(4u, CodePoint_to_UTF8_Multi(0x10000, out8, 4));
    // Too little room returns 0 and has to leave out8 alone, because the decoding below reads the
    // four bytes written by the call before.
    EXPECT_EQ(0u, CodePoint_to_UTF8_Multi(0x10000, out8, 3));

    char32_t cp = 0;
    EXPECT_EQ(4u, CodePoint_from_UTF8_Multi(out8, 4, &cp));
    EXPECT_EQ(char32_t(0x10000), cp);
    // A cut sequence returns 0, whereas malformed bytes raise an error.
    EXPECT_EQ(0u, CodePoint_from_UTF8_Multi(out8, 3, &cp));

    char16_t out16[2];
    EXPECT_EQ(0u, CodePoint_to_UTF16Nat(0x41, out16, 0));
    EXPECT_EQ(1u, CodePoint_to_UTF16Swp(0x41, out16, 1));
    // The stored unit is 0x0041 with its two bytes exchanged.
    EXPECT_EQ(char16_t(0x4100), out16[0]);
    EXPECT_EQ(2u, CodePoint_to_UTF16Swp(0x1F600, out16, 2));
    // Reads back the swapped pair that the previous call left in out16, so the order of these
    // calls matters.
    EXPECT_EQ(2u, CodePoint_from_UTF16Swp(out16, 2, &cp));
    EXPECT_EQ(char32_t(0x1F600), cp);
    EXPECT_EQ(0u, CodePoint_from_UTF16Nat(out16, 0, &cp));
    const char16_t high[] = {0xD83D};
    // A lone high surrogate at the end counts as cut input and returns 0 rather than raising.
    EXPECT_EQ(0u, CodePoint_from_UTF16Nat(high, 1, &cp));
}

TEST(UniTest, InitConvertersPutsNativeRoutinesInTheHostSlots) {
    InitConverters();
    const ConverterTable& t = GetConverterTable();
    // Slot 1 stands for little-endian and slot 0 for big-endian. On a little-endian host the Nat
    // routines are therefore expected at index 1 and the Swp routines at index 0.
    const int nat = std::endian::native == std::endian::little ? 1 : 0;
    EXPECT_EQ(&UTF8_to_UTF16Nat, t.utf8_to_utf16[nat]);
    EXPECT_EQ(&UTF8_to_UTF16Swp, t.utf8_to_utf16[1 - nat]);
    // The first index is the byte order of the source and the second that of the target.
    EXPECT_EQ(&UTF16Swp_to_UTF32Nat, t.utf16_to_utf32[1 - nat][nat]);
    EXPECT_EQ(&CodePoint_from_UTF16Swp_Surrogate, t.cp_from_utf16_surrogate[1 - nat]);
    EXPECT_EQ(nat, t.swapped_half_index);
}
