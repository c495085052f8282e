#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace plx::Common {

// Single-byte encodings to UTF-16. Undefined codes map to U+FFFD; byte 0 maps to 0.
// PDFDocEncoding: control codes other than tab, LF and CR are undefined, as are 0x7F,
// 0x9F and 0xAD.
extern const std::array<char16_t, 256> kPDFDocToUnicode;
// Windows-1252: 0x00-0x1F and 0x7F map to themselves; 0x81, 0x8D, 0x8F, 0x90 and 0x9D
// are undefined.
extern const std::array<char16_t, 256> kWinAnsiToUnicode;

// The PDFDocEncoding byte of a UTF-16 unit, or -1 when it has none (0 has none).
int UnicodeToPDFDoc(char16_t unit);

// d such that the simple lower-case form of `cp` is cp - d; 0 when there is none.
// The mappings are those of Unicode 7.0.
int32_t UnicodeLowerCaseDelta(char32_t cp);

// One run of the lower-case table: first, first + step, ..., last all map with `delta`.
struct LowerCaseRun {
    char32_t first;
    char32_t last;
    int32_t delta;
    uint8_t step;
};
// Sorted by `first`; generated (LowerCaseData.cpp).
extern const LowerCaseRun kLowerCaseRuns[];
extern const size_t kLowerCaseRunCount;

// A range of UTF-16 units, first and last included.
struct UnitRange {
    char16_t first;
    char16_t last;
};
// The combining marks of the Basic Multilingual Plane (general categories Mn and Me: accents
// drawn over or under a letter, the vowel marks of Arabic and Hebrew), sorted; generated
// (CombiningMarkData.cpp).
extern const UnitRange kCombiningMarkRanges[];
extern const size_t kCombiningMarkRangeCount;

// True when `unit` is a combining mark (see kCombiningMarkRanges). None lies below U+0300
// nor among the ideographs and syllables from U+3100 to U+A66E, so that most text is told
// by a comparison or two.
bool IsCombiningMarkInTable(char16_t unit);
inline bool IsCombiningMark(char16_t unit) {
    return unit >= 0x0300 && (unit < 0x3100 || unit >= 0xA66F) && IsCombiningMarkInTable(unit);
}

} // namespace plx::Common
