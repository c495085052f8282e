#pragma once

#include <cstdint>

namespace plx::PDF {

// Bound on the bytes of one image's samples and of its RGB rows: as much as a stream may
// decode to (DecodeLimit.h), so that an image claiming more is refused before anything is
// sized from it.
constexpr uint64_t kMaxImageBytes = uint64_t(1) << 30;

// The bytes of `height` rows of `width` samples of `comps` components of `bpc` bits, each
// row rounded up to whole bytes, computed in 64 bits. Raises "Image is too large" for a
// negative value and past `limit`; no product can wrap.
uint64_t ImageByteCount(int64_t width, int64_t height, int64_t bpc, int64_t comps,
                        uint64_t limit);

} // namespace plx::PDF
