#pragma once

#include <cstddef>
#include <cstdint>

namespace plx::Platform {

// Fills `size` bytes at `out` from the operating system's cryptographic random source
// (getrandom(2), else /dev/urandom). Returns false, with the bytes unspecified, when
// neither gives enough; callers that need unpredictable bytes must then refuse to go on.
bool GetRandomBytes(uint8_t* out, size_t size);

} // namespace plx::Platform
