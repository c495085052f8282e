/*
 * Readies the units of one mapping in place: lone surrogates are replaced first, so that the
 * reversal that may follow meets only whole pairs.
 */
#include "PDF/Text/MappedUnits.h"

#include <algorithm>

#include "Common/Utf16.h"

namespace plx::PDF {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

using Common::IsHighSurrogate;
using Common::IsLowSurrogate;

} // namespace

bool IsRightToLeftCode(char16_t u) {
    return (u >= 0x0590 && u <= 0x06FF) || (u >= 0x0750 && u <= 0x077F) ||
           (u >= 0xFB50 && u <= 0xFDFF) || (u >= 0xFE70 && u <= 0xFEFF);
}

void PrepareMappedUnits(char16_t* units, int count) {
    for (int i = 0; i < count; ++i) {
        // Steps over the low half too, which would otherwise be taken for a lone one.
        if (IsHighSurrogate(units[i]) && i + 1 < count && IsLowSurrogate(units[i + 1]))
            ++i;
        else if (IsHighSurrogate(units[i]) || IsLowSurrogate(units[i]))
            units[i] = kReplacement;
    }
    if (count < 2 || std::none_of(units, units + count, IsRightToLeftCode)) return;
    // Reverse the characters, not the units: a pair reversed twice stays in order.
    std::reverse(units, units + count);
    // Reversal leaves each pair low half first: D83D DE00 05D0 becomes 05D0 DE00 D83D, and the
    // swap gives 05D0 D83D DE00.
    for (int i = 0; i + 1 < count; ++i) {
        if (IsLowSurrogate(units[i]) && IsHighSurrogate(units[i + 1])) {
            std::swap(units[i], units[i + 1]);
            ++i;
        }
    }
}

} // namespace plx::PDF
