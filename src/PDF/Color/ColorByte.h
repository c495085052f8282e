#pragma once

#include <cstdint>

namespace plx::PDF::Color {

// A component value as an 8-bit sample: value times 255 truncated toward zero. Values
// outside 0 to 1 (unclamped conversions, NaN) saturate instead of overflowing the byte.
inline uint8_t ComponentToByte(double value) {
    const double scaled = value * 255.0;
    if (!(scaled > 0.0)) return 0;
    if (scaled >= 255.0) return 255;
    return static_cast<uint8_t>(scaled);
}

// An 8-bit sample as a component value in 0 to 1.
inline double ByteToComponent(uint8_t sample) {
    return sample / 255.0;
}

} // namespace plx::PDF::Color
