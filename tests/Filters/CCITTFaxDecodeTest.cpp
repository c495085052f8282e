/*
 * Decodes hand-written fax code and compares the rows with known bytes. Bits turns strings of 0
 * and 1 into input, Params holds the decoder settings, and Fax turns them into a factory that
 * DecodeAll can put on top of a source. Most tests use rows of 8 pixels, so one output byte is one
 * row and white is a 1 bit unless black_is_1 is set. Besides the coding modes, the tests cover how
 * the data ends, damaged rows, and limits on row width and repeated rows.
 */
#include "Filters/CCITTFaxDecode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Support/DecodeAll.h"
#include "Support/Raises.h"

namespace {

using plx::Filters::CCITTFaxDecode;
using plx::test::Bytes;

// Packs a text of 0 and 1 digits (other characters ignored) into bytes, most significant
// bit first, padded with zero bits.
Bytes Bits(const std::string& text) {
    Bytes out;
    int n = 0;
    for (char c : text) {
        if (c != '0' && c != '1') continue;
        if (n % 8 == 0) out.push_back(0);
        // n counts accepted digits only, so spaces in the text don't shift the bits. kRowC3 has 11
        // digits and becomes 0x76 0xE0.
        if (c == '1') out.back() |= uint8_t(0x80 >> (n % 8));
        ++n;
    }
    return out;
}

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// A negative k selects purely two-dimensional coding, 0 one-dimensional and a positive value
// mixed. With rows at 0 there is no row count to end the data, so the code itself or the end of
// input must do it.
struct Params {
    int32_t k = -1;
    bool end_of_line = false;
    bool byte_align = false;
    uint32_t columns = 8;
    uint32_t rows = 0;
    bool end_of_block = true;
    bool black_is_1 = false;
    int32_t damaged = 0;
};

// The lambda captures p by value, so changing the caller's Params later doesn't affect a factory
// already made.
plx::test::ChainFactory Fax(Params p) {
    return [p](std::unique_ptr<plx::Filters::Filter> src) {
        return std::make_unique<CCITTFaxDecode>(std::move(src), p.k, p.end_of_line, p.byte_align,
                                                p.columns, p.rows, p.end_of_block, p.black_is_1,
                                                p.damaged);
    };
}

// Eleven zeros and a one. Twice in a row it is the end-of-block mark of two-dimensional data.
const std::string kEOL = "000000000001";
const std::string kEOFB = kEOL + kEOL;
// One-dimensional rows of 8 pixels: 00111100 and 00011000 (1 = black).
const std::string kRowC3 = "0111 011 0111"; // white 2, black 4, white 2
const std::string kRow18 = "1000 11 1000";  // white 3, black 2, white 3

TEST(CCITTFaxDecodeTest, AllWhitePageOfG4) {
    Params p;
    // 1728 pixels fill 216 bytes, hence the 3 * 216 bytes expected below.
    p.columns = 1728;
    const Bytes data = Bits("111" + kEOFB); // three rows of vertical 0
    struct Case {
        bool black_is_1;
        uint8_t white;
    } cases[] = {{false, 0xFF}, {true, 0x00}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.black_is_1);
        p.black_is_1 = c.black_is_1;
        EXPECT_EQ(Bytes(3 * 216, c.white), plx::test::DecodeAll(Fax(p), data));
    }
}

TEST(CCITTFaxDecodeTest, TwoDimensionalModes) {
    // Horizontal; three vertical 0; vertical right 1, left 1 and 0; pass and vertical 0.
    const Bytes data = Bits("001 0111 011 1"
                            "111"
                            "011 010 1"
                            "0001 1" +
                            kEOFB);
    // Row 1 changes colour at 2 and 6, and row 2 copies it. Row 3 moves the changes to 3 and 5,
    // giving 11100111 or 0xE7. In row 4 the pass code skips both changes, so the row stays white.
    const Bytes expected = {0xC3, 0xC3, 0xE7, 0xFF};
    // A window of one byte makes codes cross refills of the source.
    for (size_t window : {size_t(0), size_t(1)}) {
        SCOPED_TRACE(window);
        EXPECT_EQ(expected, plx::test::DecodeAll(Fax({}), data, {window, 0}));
    }
}

TEST(CCITTFaxDecodeTest, OneDimensionalAndMixedCoding) {
    const std::string rtc = Repeat(kEOL, 6);
    // With a positive k, the bit after an end-of-line code tells how the next row is coded: 1 for
    // one-dimensional, 0 for two-dimensional. The return to control carries the tag 1 after each
    // of its six codes.
    const std::string rtc_tagged = Repeat(kEOL + "1", 6);
    struct Case {
        const char* name;
        int32_t k;
        std::string bits;
        Bytes expected;
    } cases[] = {
        {"K=0, end of block stops at the return to control",
         0,
         kEOL + kRowC3 + kEOL + kRow18 + rtc + kEOL + kRowC3,
         {0xC3, 0xE7}},
        {"K=0, two end-of-line codes already end the data",
         0,
         kEOL + kRowC3 + kEOL + kEOL + kEOL + kRowC3,
         {0xC3}},
        {"K=2, tagged rows",
         2,
         kEOL + "1" + kRowC3 + kEOL + "0" + "111" + kEOL + "1" + kRow18 + rtc_tagged,
         {0xC3, 0xC3, 0xE7}},
        {"K=2, a one-dimensional row after a two-dimensional one",
         2,
         kEOL + "1" + kRowC3 + kEOL + "0" + "011 010 1" + kEOL + "1" + kRowC3 + rtc_tagged,
         {0xC3, 0xE7, 0xC3}},
        {"K=2, a first row tagged two-dimensional ends the data",
         2,
         kEOL + "0" + "111" + rtc_tagged,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Params p;
        p.k = c.k;
        EXPECT_EQ(c.expected, plx::test::DecodeAll(Fax(p), Bits(c.bits)));
    }
}

TEST(CCITTFaxDecodeTest, EncodedByteAlignStartsEveryRowOnAByte) {
    Params p;
    p.k = 0;
    p.byte_align = true;
    p.rows = 2;
    p.end_of_block = false;
    // Row 1 takes 11 bits and the five zeros bring it to 16, so row 2 starts on the third byte.
    // Without alignment those zeros would be read as the start of its first code.
    EXPECT_EQ((Bytes{0xC3, 0xE7}), plx::test::DecodeAll(Fax(p), Bits(kRowC3 + "00000" + kRow18)));
    // Fill bits before an end-of-line code are accepted.
    p.end_of_line = true;
    EXPECT_EQ((Bytes{0xC3, 0xE7}), plx::test::DecodeAll(Fax(p), Bits("0000" + kEOL + kRowC3 +
                                                                     "0000000" + kEOL + kRow18)));
}

TEST(CCITTFaxDecodeTest, RowsAfterTheDataEnds) {
    // One coded row and six copies of it, while the test asks for 10 rows. With end_of_block set,
    // the output stops at 7 rows; without it, the output is filled up to 10.
    const std::string seven_rows = "001 0111 011 1" + Repeat("111", 6);
    struct Case {
        const char* name;
        std::string bits;
        bool end_of_block;
        Bytes expected;
    } cases[] = {
        // The eighth row stops after its first run: completed with white, then repeated.
        {"data ends in the eighth row", seven_rows + "001 0111", false,
         Bytes{0xC3, 0xC3, 0xC3, 0xC3, 0xC3, 0xC3, 0xC3, 0xFF, 0xFF, 0xFF}},
        {"data ends after the seventh row", seven_rows, true, Bytes(7, 0xC3)},
        {"end of block after the seventh row", seven_rows + kEOFB + "1111", true, Bytes(7, 0xC3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Params p;
        p.rows = 10;
        p.end_of_block = c.end_of_block;
        EXPECT_EQ(c.expected, plx::test::DecodeAll(Fax(p), Bits(c.bits)));
    }
}

TEST(CCITTFaxDecodeTest, DamagedRows) {
    const std::string corrupt = kEOL + "000000001" + "1"; // no white code starts so
    // A good row, a corrupt one, then a good one. The corrupt row comes out white in each case,
    // and 0xE7 shows whether decoding went on after it.
    const std::string data = kEOL + kRowC3 + corrupt + kEOL + kRow18 + Repeat(kEOL, 6);
    struct Case {
        const char* name;
        bool end_of_line;
        int32_t damaged;
        Bytes expected;
    } cases[] = {
        {"the first damaged row ends the data", true, 0, {0xC3, 0xFF}},
        {"tolerated damage resumes after the next end of line", true, 3, {0xC3, 0xFF, 0xE7}},
        {"the tolerance needs EndOfLine", false, 3, {0xC3, 0xFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Params p;
        p.k = 0;
        p.end_of_line = c.end_of_line;
        p.damaged = c.damaged;
        EXPECT_EQ(c.expected, plx::test::DecodeAll(Fax(p), Bits(data)));
    }
}

// Cut at 8 pixels, the row becomes white 2, black 4, white 2, which is 0xC3. No damage is
// tolerated by default, so the valid row that follows must not appear.
TEST(CCITTFaxDecodeTest, RowLongerThanColumnsIsCutBackAndCountsAsDamaged) {
    Params p;
    p.k = 0;
    // white 2, black 4, white 4: ten pixels in a row of eight. The damage ends the data.
    EXPECT_EQ((Bytes{0xC3}),
              plx::test::DecodeAll(Fax(p), Bits(kEOL + "0111 011 1011" + kEOL + kRowC3)));
}

TEST(CCITTFaxDecodeTest, ZeroLengthRunsCannotOverflowTheRow) {
    Params p;
    p.k = 0;
    // Hundreds of white 0 / black 0 pairs: far more changes than a row of 8 can hold.
    const Bytes data = Bits(Repeat("00110101 0000110111", 300) + kRowC3);
    // 600 runs of length zero never move the position forward. One white row is expected, and
    // nothing for the kRowC3 at the end.
    EXPECT_EQ((Bytes{0xFF}), plx::test::DecodeAll(Fax(p), data));
}

TEST(CCITTFaxDecodeTest, RunsWiderThanSixteenBits) {
    Params p;
    p.k = 0;
    p.columns = 100000;
    const std::string makeup_2560 = "000000011111";
    // Make-up codes add up until a terminating code: 39 * 2560 = 99840, then 128 and 32 make
    // 100000. The black row opens with a white run of 0, because a row starts with white.
    const std::string white_row = Repeat(makeup_2560, 39) + "10010" + "00011011";
    const std::string black_row =
        "00110101" + Repeat(makeup_2560, 39) + "000011001000" + "000001101010";
    // 100000 pixels are 12500 bytes per row; the resize appends the black row as zeros.
    Bytes expected(12500, 0xFF);
    expected.resize(25000, 0x00);
    EXPECT_EQ(expected, plx::test::DecodeAll(Fax(p), Bits(white_row + black_row + kEOFB)));
}

TEST(CCITTFaxDecodeTest, HugeColumnsRaise) {
    Params p;
    // One more than the largest int32_t. The condition text shows that the width check raises, not
    // the decoding of the single bit.
    p.columns = 0x80000000u;
    EXPECT_RAISES(plx::test::DecodeAll(Fax(p), Bits("1")), "m_Columns<=kMaxColumns", "Bad stream");
}

// The checked distance is 8 - 7 - 3 = -2. Taken as an unsigned run length it would be huge, so it
// has to raise.
TEST(CCITTFaxDecodeTest, VerticalCodeMovingBackwardsRaises) {
    // Row 2: horizontal white 6 black 1 reaches a0 = 7; vertical left 3 from b1 = 8 is 5.
    EXPECT_RAISES_IN(plx::test::DecodeAll(Fax({}), Bits("001 0111 011 1"
                                                        "001 1110 010 0000010")),
                     "int(b1 - a0 - tab_entry->Param)>=0", "Bad stream",
                     "plx::Filters::CCITTFaxDecode::DecodeRow2D");
}

TEST(CCITTFaxDecodeTest, EndedDataKeepsAnsweringZero) {
    Params p;
    p.rows = 10;
    auto top = Fax(p)(plx::test::MakeSource(plx::test::AsText(Bits("111" + kEOFB))));
    EXPECT_EQ(Bytes(3, 0xFF), plx::test::ReadToEnd(*top));
    // Asking again must neither go on reading nor supply the seven rows still short of p.rows.
    EXPECT_EQ(0u, top->Size());
    EXPECT_EQ(0u, top->Size());
}

TEST(CCITTFaxDecodeTest, RepeatingTheLastRowIsBounded) {
    Params p;
    p.columns = 8000;
    p.rows = 4000000000u;
    p.end_of_block = false;
    // One white row, then nothing: a white row from the missing bits, then repeats.
    const Bytes out = plx::test::DecodeAll(Fax(p), Bits("1"));
    // A row is 1000 bytes. Two rows are decoded, and the repeats stop after as many whole rows as
    // fit in kMaxRepeatedBytes; 4000000000 rows would be 4 * 10^12 bytes.
    EXPECT_EQ((2 + CCITTFaxDecode::kMaxRepeatedBytes / 1000) * 1000, out.size());
}

} // namespace
