#include "Common/CharMaps.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace plx::Common {

namespace {

// Units of 256 and above that PDFDocEncoding holds (the spacing accents and the
// 0x80-0xA0 row), sorted by unit for a binary search.
const std::vector<std::pair<char16_t, uint8_t>>& PDFDocSpecials() {
    static const std::vector<std::pair<char16_t, uint8_t>> specials = [] {
        std::vector<std::pair<char16_t, uint8_t>> v;
        for (int c = 0; c < 256; ++c) {
            const char16_t u = kPDFDocToUnicode[c];
            if (u >= 256 && u != 0xFFFD) v.emplace_back(u, static_cast<uint8_t>(c));
        }
        std::sort(v.begin(), v.end());
        return v;
    }();
    return specials;
}

} // namespace

int UnicodeToPDFDoc(char16_t unit) {
    if (unit < 256) return unit != 0 && kPDFDocToUnicode[unit] == unit ? unit : -1;
    const auto& specials = PDFDocSpecials();
    const auto it = std::lower_bound(specials.begin(), specials.end(), unit,
                                     [](const auto& e, char16_t u) { return e.first < u; });
    return it != specials.end() && it->first == unit ? it->second : -1;
}

int32_t UnicodeLowerCaseDelta(char32_t cp) {
    // Most text is ASCII, whose capitals are the table's one run below 0x80: no search.
    if (cp < 0x80) return cp >= 'A' && cp <= 'Z' ? 'A' - 'a' : 0;
    const LowerCaseRun* end = kLowerCaseRuns + kLowerCaseRunCount;
    // The last run whose first code point is not above cp.
    const LowerCaseRun* run = std::upper_bound(
        kLowerCaseRuns, end, cp, [](char32_t c, const LowerCaseRun& r) { return c < r.first; });
    if (run == kLowerCaseRuns) return 0;
    --run;
    if (cp > run->last || (cp - run->first) % run->step != 0) return 0;
    return run->delta;
}

bool IsCombiningMarkInTable(char16_t unit) {
    const UnitRange* end = kCombiningMarkRanges + kCombiningMarkRangeCount;
    // The first range that ends at or after the unit.
    const UnitRange* range = std::lower_bound(
        kCombiningMarkRanges, end, unit, [](const UnitRange& r, char16_t u) { return r.last < u; });
    return range != end && range->first <= unit;
}

} // namespace plx::Common
