#pragma once

#include <cstdint>

namespace plx::Filters {

// The library-wide bound on the bytes that one read-everything operation may produce
// (FilterReader::ReadAll and the helpers built on it). A stream that decodes to more
// raises plx::Common::Exception "Decoded data exceeds the limit of N bytes" instead of
// exhausting memory: a few kilobytes of Flate data can expand to many gigabytes.
//
// The default is 1 GiB. The value is process-wide and may be changed at any time from
// any thread; a read already running keeps the limit it started with.
constexpr uint64_t kDefaultMaxDecodedSize = uint64_t(1) << 30;

uint64_t GetMaxDecodedSize();
void SetMaxDecodedSize(uint64_t max_bytes);

} // namespace plx::Filters
