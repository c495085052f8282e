#pragma once

#include <cfloat>
#include <cmath>

namespace plx::Common {

// Tolerant comparisons of doubles shared by geometry, fonts, colour and text extraction.
// The tolerance is one DBL_EPSILON scaled by the power of two of the larger magnitude
// (frexp's exponent), so it grows with the numbers compared.
inline double ComparisonTolerance(double a, double b) {
    int exponent = 0;
    std::frexp(std::fmax(std::fabs(a), std::fabs(b)), &exponent);
    return std::ldexp(DBL_EPSILON, exponent);
}

// True when |b - a| is strictly below the tolerance.
inline bool AlmostEqual(double a, double b) {
    return std::fabs(b - a) < ComparisonTolerance(a, b);
}

// True when b exceeds a by more than the tolerance.
inline bool DefinitelyLessThan(double a, double b) {
    return b - a > ComparisonTolerance(a, b);
}

} // namespace plx::Common
