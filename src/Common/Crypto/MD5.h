#pragma once

#include <cstdint>

namespace plx::Crypto {

// MD5 digest of `length` bytes at `data`, written to the 16 bytes at `out`. One pass over
// the data; nothing is allocated. A negative length writes nothing.
void MD5(const uint8_t* data, int32_t length, uint8_t* out);

} // namespace plx::Crypto
