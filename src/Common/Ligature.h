#pragma once

#include <cstddef>

namespace plx::Common {

// A ligature of the Alphabetic Presentation Forms block and the letters it stands for.
struct LigatureEntry {
    const char16_t* letters; // static text
    int count;
    char16_t ligature;
};
// U+FB00 to U+FB06 and U+FB13 to U+FB17, in code-point order; also searched from the
// letters back to the ligature.
inline constexpr size_t kLigatureCount = 12;
extern const LigatureEntry kLigatures[kLigatureCount];

// Sets `*out` to the letters of the ligature U+FB00 + `index` and returns their count.
// Code points without a decomposition here (U+FB07 to U+FB12, or an index outside 0 to 23)
// give `unit` itself and 1.
int ExpandLigature(const char16_t* unit, const char16_t** out, int index);

} // namespace plx::Common
