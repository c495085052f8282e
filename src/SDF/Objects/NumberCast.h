#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace plx::SDF {

// Conversions of PDF numbers (doubles) to the integers that operations need: truncated
// toward zero and clamped to the target's range, NaN giving 0. A file can hold any
// number, and a plain cast of an out-of-range double is undefined behaviour.
template <class Int> inline Int TruncateNumber(double value) {
    if (std::isnan(value)) return 0;
    if (value <= static_cast<double>(std::numeric_limits<Int>::min()))
        return std::numeric_limits<Int>::min();
    // The maximum of a 32- or 64-bit type is not a double; its successor is.
    if (value >= std::ldexp(1.0, std::numeric_limits<Int>::digits))
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(value);
}

inline int32_t ToInt32(double value) {
    return TruncateNumber<int32_t>(value);
}
inline uint32_t ToUInt32(double value) {
    return TruncateNumber<uint32_t>(value);
}
inline int64_t ToInt64(double value) {
    return TruncateNumber<int64_t>(value);
}
inline uint64_t ToUInt64(double value) {
    return TruncateNumber<uint64_t>(value);
}

} // namespace plx::SDF
