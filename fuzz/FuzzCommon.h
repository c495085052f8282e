#pragma once

#include <cstddef>
#include <cstdint>

#include "Filters/DecodeLimit.h"

namespace plx::fuzz {

// Inputs larger than this are ignored: bigger files find nothing new and slow the search.
constexpr size_t kMaxInputSize = 1 << 20;

// A decoded-size limit far below the library's default, so that a decompression bomb is
// refused by the library (a clear exception) long before the fuzzer's memory limit.
inline void InitOnce() {
    static const bool done = [] {
        plx::Filters::SetMaxDecodedSize(16u << 20);
        return true;
    }();
    (void)done;
}

} // namespace plx::fuzz
