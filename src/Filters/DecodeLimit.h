#pragma once

#include <cstdint>

namespace plx::Filters {

// The library-wide bound on the bytes that one stream may decode to. Every decoder of a
// chain delivers at most this many bytes (BufFilter), and FilterReader::ReadAll and the
// helpers built on it stop there too: past it they raise plx::Common::Exception "Decoded
// data exceeds the limit of N bytes" instead of exhausting memory or time, since a few
// kilobytes of nested Flate data can expand to many gigabytes.
//
// The value is process-wide and may be changed at any time from any thread; a decoder
// keeps the limit in force when it was built, a ReadAll the one it started with.
constexpr uint64_t kDefaultMaxDecodedSize = uint64_t(1) << 30;

uint64_t GetMaxDecodedSize();
void SetMaxDecodedSize(uint64_t max_bytes);

} // namespace plx::Filters
