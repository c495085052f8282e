#pragma once

#include <cstddef>
#include <cstdint>

namespace plx::PDF::Fnt {

// Corporate-use code points (U+F634 to U+F8EA) that old fonts used for small capitals,
// old-style figures, superiors and the like, folded onto their ordinary characters.
constexpr uint16_t kPrivateUseRemapFirst = 0xF634;
constexpr size_t kPrivateUseRemapSize = 695;
// One slot per code point from kPrivateUseRemapFirst: the replacement, high byte first;
// {0, 0} for a code point that stays as it is.
extern const uint8_t kPrivateUseRemap[kPrivateUseRemapSize][2];

// True when `unit` lies in the range and has a replacement; the replacement is stored in
// `*replacement` when that is not null.
bool IsRemappedPrivateUse(uint16_t unit, uint16_t* replacement = nullptr);

} // namespace plx::PDF::Fnt
