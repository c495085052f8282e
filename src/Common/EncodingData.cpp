// Source: PDFDocEncoding (PDF 1.7, ISO 32000-1) and the Windows-1252 code page.
#include "Common/CharMaps.h"

namespace plx::Common {

namespace {

// U+FFFD, the Unicode replacement character, stands in both tables for a byte that has no
// character.
constexpr char16_t kNone = 0xFFFD;

// Starts from the identity and overwrites the exceptions, so a byte not named below, such as 0x41
// or 0xE9, maps to the code point of the same number. Byte 0 stays U+0000.
constexpr std::array<char16_t, 256> MakePDFDoc() {
    std::array<char16_t, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = static_cast<char16_t>(c);
    // Blanks 0x01 to 0x17 first; tab, line feed and carriage return are then put back, so this
    // loop has to run before those three lines.
    for (int c = 0x01; c < 0x18; ++c) t[c] = kNone;
    t[0x09] = 0x09;
    t[0x0A] = 0x0A;
    t[0x0D] = 0x0D;
    constexpr char16_t accents[8] = {0x02D8, 0x02C7, 0x02C6, 0x02D9,
                                     0x02DD, 0x02DB, 0x02DA, 0x02DC};
    for (int i = 0; i < 8; ++i) t[0x18 + i] = accents[i];
    t[0x7F] = kNone;
    constexpr char16_t high[31] = {0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044,
                                   0x2039, 0x203A, 0x2212, 0x2030, 0x201E, 0x201C, 0x201D, 0x2018,
                                   0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141, 0x0152, 0x0160,
                                   0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E};
    // Fills 0x80 to 0x9E; for example, 0x92 takes high[18], U+2122.
    for (int i = 0; i < 31; ++i) t[0x80 + i] = high[i];
    t[0x9F] = kNone;
    t[0xA0] = 0x20AC;
    t[0xAD] = kNone;
    return t;
}

// Only 0x80 to 0x9F leave the identity here; the bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D become
// kNone, while control codes and 0x7F keep their own values.
constexpr std::array<char16_t, 256> MakeWinAnsi() {
    std::array<char16_t, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = static_cast<char16_t>(c);
    constexpr char16_t high[32] = {0x20AC, kNone,  0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, kNone,  0x017D, kNone,
                                   kNone,  0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, kNone,  0x017E, 0x0178};
    for (int i = 0; i < 32; ++i) t[0x80 + i] = high[i];
    return t;
}

} // namespace

constexpr std::array<char16_t, 256> kPDFDocToUnicode = MakePDFDoc();
constexpr std::array<char16_t, 256> kWinAnsiToUnicode = MakeWinAnsi();

} // namespace plx::Common
