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

} // namespace plx::Common
