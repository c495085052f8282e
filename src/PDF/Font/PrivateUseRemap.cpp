/*
 * Looks up a code unit in a table of two-byte replacement characters.
 */
#include "PDF/Font/PrivateUseRemap.h"

namespace plx::PDF::Fnt {

bool IsRemappedPrivateUse(uint16_t unit, uint16_t* replacement) {
    const size_t slot = static_cast<size_t>(unit) - kPrivateUseRemapFirst;
    // A unit below the range wraps slot to a huge number, so either test rejects it.
    if (unit < kPrivateUseRemapFirst || slot >= kPrivateUseRemapSize) {
        return false;
    }
    const uint16_t value =
        static_cast<uint16_t>((kPrivateUseRemap[slot][0] << 8) | kPrivateUseRemap[slot][1]);
    if (value == 0) {
        return false;
    }
    if (replacement) {
        *replacement = value;
    }
    return true;
}

} // namespace plx::PDF::Fnt
