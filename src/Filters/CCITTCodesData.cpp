// Code tables of ITU-T Recommendation T.4, shared by T.6.
#include "Filters/CCITTCodes.h"

#include <string_view>

namespace plx::Filters {

namespace {

// One code as listed in the tables below. It exists for building the lookup tables: Fill expands
// each entry into all the CCITTCode slots that its bits can lead to.
struct CodeDef {
    // Kept as text because the length matters as much as the value: white 00110101 (run of 0) and
    // 110101 (run of 15) are both 53 as numbers and differ only in their leading zeros.
    std::string_view bits;
    // Run length or vertical offset, from -3 to 2560 in these lists; 0 for kinds that carry no
    // value.
    int16_t param;
    CCITTCode::Kind kind;
};

using K = CCITTCode::Kind;

// White runs: terminating codes for 0 to 63, then make-up codes for 64 to 1728 in steps of 64. A
// run of 200 is 010111 (192) followed by 10011 (8). A run of exactly 64 still needs a terminating
// code, so it is 11011 followed by 00110101 (0). The longest code here has 9 bits; the 12-bit
// lookup width is needed for the codes in kCommon.
constexpr CodeDef kWhite[] = {
    {"00110101", 0, K::e_terminating},  {"000111", 1, K::e_terminating},
    {"0111", 2, K::e_terminating},      {"1000", 3, K::e_terminating},
    {"1011", 4, K::e_terminating},      {"1100", 5, K::e_terminating},
    {"1110", 6, K::e_terminating},      {"1111", 7, K::e_terminating},
    {"10011", 8, K::e_terminating},     {"10100", 9, K::e_terminating},
    {"00111", 10, K::e_terminating},    {"01000", 11, K::e_terminating},
    {"001000", 12, K::e_terminating},   {"000011", 13, K::e_terminating},
    {"110100", 14, K::e_terminating},   {"110101", 15, K::e_terminating},
    {"101010", 16, K::e_terminating},   {"101011", 17, K::e_terminating},
    {"0100111", 18, K::e_terminating},  {"0001100", 19, K::e_terminating},
    {"0001000", 20, K::e_terminating},  {"0010111", 21, K::e_terminating},
    {"0000011", 22, K::e_terminating},  {"0000100", 23, K::e_terminating},
    {"0101000", 24, K::e_terminating},  {"0101011", 25, K::e_terminating},
    {"0010011", 26, K::e_terminating},  {"0100100", 27, K::e_terminating},
    {"0011000", 28, K::e_terminating},  {"00000010", 29, K::e_terminating},
    {"00000011", 30, K::e_terminating}, {"00011010", 31, K::e_terminating},
    {"00011011", 32, K::e_terminating}, {"00010010", 33, K::e_terminating},
    {"00010011", 34, K::e_terminating}, {"00010100", 35, K::e_terminating},
    {"00010101", 36, K::e_terminating}, {"00010110", 37, K::e_terminating},
    {"00010111", 38, K::e_terminating}, {"00101000", 39, K::e_terminating},
    {"00101001", 40, K::e_terminating}, {"00101010", 41, K::e_terminating},
    {"00101011", 42, K::e_terminating}, {"00101100", 43, K::e_terminating},
    {"00101101", 44, K::e_terminating}, {"00000100", 45, K::e_terminating},
    {"00000101", 46, K::e_terminating}, {"00001010", 47, K::e_terminating},
    {"00001011", 48, K::e_terminating}, {"01010010", 49, K::e_terminating},
    {"01010011", 50, K::e_terminating}, {"01010100", 51, K::e_terminating},
    {"01010101", 52, K::e_terminating}, {"00100100", 53, K::e_terminating},
    {"00100101", 54, K::e_terminating}, {"01011000", 55, K::e_terminating},
    {"01011001", 56, K::e_terminating}, {"01011010", 57, K::e_terminating},
    {"01011011", 58, K::e_terminating}, {"01001010", 59, K::e_terminating},
    {"01001011", 60, K::e_terminating}, {"00110010", 61, K::e_terminating},
    {"00110011", 62, K::e_terminating}, {"00110100", 63, K::e_terminating},
    {"11011", 64, K::e_makeup},         {"10010", 128, K::e_makeup},
    {"010111", 192, K::e_makeup},       {"0110111", 256, K::e_makeup},
    {"00110110", 320, K::e_makeup},     {"00110111", 384, K::e_makeup},
    {"01100100", 448, K::e_makeup},     {"01100101", 512, K::e_makeup},
    {"01101000", 576, K::e_makeup},     {"01100111", 640, K::e_makeup},
    {"011001100", 704, K::e_makeup},    {"011001101", 768, K::e_makeup},
    {"011010010", 832, K::e_makeup},    {"011010011", 896, K::e_makeup},
    {"011010100", 960, K::e_makeup},    {"011010101", 1024, K::e_makeup},
    {"011010110", 1088, K::e_makeup},   {"011010111", 1152, K::e_makeup},
    {"011011000", 1216, K::e_makeup},   {"011011001", 1280, K::e_makeup},
    {"011011010", 1344, K::e_makeup},   {"011011011", 1408, K::e_makeup},
    {"010011000", 1472, K::e_makeup},   {"010011001", 1536, K::e_makeup},
    {"010011010", 1600, K::e_makeup},   {"011000", 1664, K::e_makeup},
    {"010011011", 1728, K::e_makeup},
};

// Black runs, split into terminating and make-up codes as for white, but with their own bit
// patterns, so the decoder must know the colour before it looks a code up. A run of 70 is
// 0000001111 (64) followed by 0010 (6). Lengths go from 2 bits to 13, and the 13-bit make-up codes
// from 512 on set kCCITTBlackBits.
constexpr CodeDef kBlack[] = {
    {"0000110111", 0, K::e_terminating},
    {"010", 1, K::e_terminating},
    {"11", 2, K::e_terminating},
    {"10", 3, K::e_terminating},
    {"011", 4, K::e_terminating},
    {"0011", 5, K::e_terminating},
    {"0010", 6, K::e_terminating},
    {"00011", 7, K::e_terminating},
    {"000101", 8, K::e_terminating},
    {"000100", 9, K::e_terminating},
    {"0000100", 10, K::e_terminating},
    {"0000101", 11, K::e_terminating},
    {"0000111", 12, K::e_terminating},
    {"00000100", 13, K::e_terminating},
    {"00000111", 14, K::e_terminating},
    {"000011000", 15, K::e_terminating},
    {"0000010111", 16, K::e_terminating},
    {"0000011000", 17, K::e_terminating},
    {"0000001000", 18, K::e_terminating},
    {"00001100111", 19, K::e_terminating},
    {"00001101000", 20, K::e_terminating},
    {"00001101100", 21, K::e_terminating},
    {"00000110111", 22, K::e_terminating},
    {"00000101000", 23, K::e_terminating},
    {"00000010111", 24, K::e_terminating},
    {"00000011000", 25, K::e_terminating},
    {"000011001010", 26, K::e_terminating},
    {"000011001011", 27, K::e_terminating},
    {"000011001100", 28, K::e_terminating},
    {"000011001101", 29, K::e_terminating},
    {"000001101000", 30, K::e_terminating},
    {"000001101001", 31, K::e_terminating},
    {"000001101010", 32, K::e_terminating},
    {"000001101011", 33, K::e_terminating},
    {"000011010010", 34, K::e_terminating},
    {"000011010011", 35, K::e_terminating},
    {"000011010100", 36, K::e_terminating},
    {"000011010101", 37, K::e_terminating},
    {"000011010110", 38, K::e_terminating},
    {"000011010111", 39, K::e_terminating},
    {"000001101100", 40, K::e_terminating},
    {"000001101101", 41, K::e_terminating},
    {"000011011010", 42, K::e_terminating},
    {"000011011011", 43, K::e_terminating},
    {"000001010100", 44, K::e_terminating},
    {"000001010101", 45, K::e_terminating},
    {"000001010110", 46, K::e_terminating},
    {"000001010111", 47, K::e_terminating},
    {"000001100100", 48, K::e_terminating},
    {"000001100101", 49, K::e_terminating},
    {"000001010010", 50, K::e_terminating},
    {"000001010011", 51, K::e_terminating},
    {"000000100100", 52, K::e_terminating},
    {"000000110111", 53, K::e_terminating},
    {"000000111000", 54, K::e_terminating},
    {"000000100111", 55, K::e_terminating},
    {"000000101000", 56, K::e_terminating},
    {"000001011000", 57, K::e_terminating},
    {"000001011001", 58, K::e_terminating},
    {"000000101011", 59, K::e_terminating},
    {"000000101100", 60, K::e_terminating},
    {"000001011010", 61, K::e_terminating},
    {"000001100110", 62, K::e_terminating},
    {"000001100111", 63, K::e_terminating},
    {"0000001111", 64, K::e_makeup},
    {"000011001000", 128, K::e_makeup},
    {"000011001001", 192, K::e_makeup},
    {"000001011011", 256, K::e_makeup},
    {"000000110011", 320, K::e_makeup},
    {"000000110100", 384, K::e_makeup},
    {"000000110101", 448, K::e_makeup},
    {"0000001101100", 512, K::e_makeup},
    {"0000001101101", 576, K::e_makeup},
    {"0000001001010", 640, K::e_makeup},
    {"0000001001011", 704, K::e_makeup},
    {"0000001001100", 768, K::e_makeup},
    {"0000001001101", 832, K::e_makeup},
    {"0000001110010", 896, K::e_makeup},
    {"0000001110011", 960, K::e_makeup},
    {"0000001110100", 1024, K::e_makeup},
    {"0000001110101", 1088, K::e_makeup},
    {"0000001110110", 1152, K::e_makeup},
    {"0000001110111", 1216, K::e_makeup},
    {"0000001010010", 1280, K::e_makeup},
    {"0000001010011", 1344, K::e_makeup},
    {"0000001010100", 1408, K::e_makeup},
    {"0000001010101", 1472, K::e_makeup},
    {"0000001011010", 1536, K::e_makeup},
    {"0000001011011", 1600, K::e_makeup},
    {"0000001100100", 1664, K::e_makeup},
    {"0000001100101", 1728, K::e_makeup},
};

// Make-up codes for runs of 1792 to 2560 of either colour, and the end-of-line code.
constexpr CodeDef kCommon[] = {
    {"00000001000", 1792, K::e_makeup},  {"00000001100", 1856, K::e_makeup},
    {"00000001101", 1920, K::e_makeup},  {"000000010010", 1984, K::e_makeup},
    {"000000010011", 2048, K::e_makeup}, {"000000010100", 2112, K::e_makeup},
    {"000000010101", 2176, K::e_makeup}, {"000000010110", 2240, K::e_makeup},
    {"000000010111", 2304, K::e_makeup}, {"000000011100", 2368, K::e_makeup},
    {"000000011101", 2432, K::e_makeup}, {"000000011110", 2496, K::e_makeup},
    {"000000011111", 2560, K::e_makeup}, {"000000000001", 0, K::e_eol},
};

// Seven zero bits are the start of an end-of-line code (or fill before one).
constexpr CodeDef kModes[] = {
    {"0001", 0, K::e_pass},         {"001", 0, K::e_horizontal},   {"1", 0, K::e_vertical},
    {"011", 1, K::e_vertical},      {"000011", 2, K::e_vertical},  {"0000011", 3, K::e_vertical},
    {"010", -1, K::e_vertical},     {"000010", -2, K::e_vertical}, {"0000010", -3, K::e_vertical},
    {"0000001", 0, K::e_extension}, {"0000000", 0, K::e_eol},
};

// Fills every slot whose bits start with the code. Two codes claiming one slot would mean a
// typing error in the lists above; the throw makes that a compile-time error.
template <size_t N>
constexpr void Fill(std::array<CCITTCode, N>& table, int width, const CodeDef& def) {
    // Signed, so that it compares and subtracts cleanly with `width`.
    const int len = int(def.bits.size());
    // Must come before the shifts below, which need width - len to be 0 or more.
    if (len > width) throw "code longer than the lookup width";
    uint32_t code = 0;
    // Reads the text as a binary number, first character most significant: 010 goes through 0, 1
    // and 2.
    for (char c : def.bits) code = code << 1 | uint32_t(c == '1');
    // Puts the code at the top of the index, leaving the bits after it free. Black 010 in a 13-bit
    // table starts at 2 << 10 = 2048 and takes 1024 slots, 2048 to 3071; a code as long as the
    // width takes just one.
    const uint32_t first = code << (width - len);
    for (uint32_t i = 0; i < (1u << (width - len)); ++i) {
        CCITTCode& slot = table[first + i];
        // Tests the kind, since a param of 0 is also a valid run. The order of the lists doesn't
        // matter: whichever of two clashing codes comes second finds a slot taken, and so does a
        // code listed twice.
        if (slot.kind != K::e_invalid) throw "two codes share a prefix";
        // Stores the code's own length, not the lookup width, so that the decoder drops only the
        // bits of this code and the rest of the lookup stays for the next one.
        slot = CCITTCode{def.param, uint8_t(len), def.kind};
    }
}

// Builds one table at compile time. N is the lookup width in bits, given by the caller, and sets
// the table size to 2 to the power N; M is deduced from the list.
template <size_t N, size_t M>
constexpr std::array<CCITTCode, 1 << N> Build(const CodeDef (&defs)[M], bool with_common) {
    // The braces zero every slot, which makes its kind e_invalid. Fill relies on that to see which
    // slots are free, and slots that no code claims keep it, so the decoder can tell bad data from
    // a code.
    std::array<CCITTCode, 1 << N> table{};
    for (const CodeDef& d : defs) Fill(table, N, d);
    // The common codes go through the same clash check against the colour's own list. The mode
    // table must leave them out: they have 11 or 12 bits and would not fit its 7-bit width.
    if (with_common)
        for (const CodeDef& d : kCommon) Fill(table, N, d);
    return table;
}

} // namespace

// Being constexpr forces Build to run in the compiler, where a throw that is reached stops the
// build. A constexpr variable would normally be local to this source file; the extern declaration
// in the included header gives it external linkage, so the decoder can use it. An index of all
// zeros finds no code here, which ends a run once the input has run out.
constexpr std::array<CCITTCode, 1 << kCCITTWhiteBits> kCCITTWhiteCodes =
    Build<kCCITTWhiteBits>(kWhite, true);
// The end-of-line code has 12 bits and this index 13, so it fills slots 2 and 3, where the white
// table has it in slot 1 alone.
constexpr std::array<CCITTCode, 1 << kCCITTBlackBits> kCCITTBlackCodes =
    Build<kCCITTBlackBits>(kBlack, true);
// The mode codes fill all 128 slots, from 0000000 in slot 0 to the single-bit code 1 in slots 64
// to 127, so a mode lookup never gives e_invalid.
constexpr std::array<CCITTCode, 1 << kCCITTModeBits> kCCITTModeCodes =
    Build<kCCITTModeBits>(kModes, false);

} // namespace plx::Filters
