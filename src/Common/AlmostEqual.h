#pragma once

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace plx::Common {

// Tolerant comparisons of doubles shared by geometry, fonts, colour and text extraction.
// The tolerance is one DBL_EPSILON scaled by the power of two of the larger magnitude
// (frexp's exponent), so it grows with the numbers compared.
inline double ComparisonTolerance(double a, double b) {
    // The text engine compares several numbers per glyph: for normal magnitudes the power of
    // two is built from the exponent bits (m = f x 2^e with f in [0.5, 1) has the biased
    // exponent e + 1022, and DBL_EPSILON x 2^e = 2^(e - 52)), which gives the same value as
    // frexp and ldexp without the two library calls.
    // The larger magnitude as fmax gives it (a NaN loses to a number), without its call.
    const double fa = std::fabs(a), fb = std::fabs(b);
    const double m = fa < fb || std::isnan(fa) ? fb : fa;
    const uint64_t biased = (std::bit_cast<uint64_t>(m) >> 52) & 0x7FF;
    if (biased > 52 && biased < 0x7FF) return std::bit_cast<double>((biased - 51) << 52);
    // Zero is the commonest operand (tests of a matrix entry, of an empty gap): frexp gives it
    // the exponent 0.
    if (m == 0) return DBL_EPSILON;
    // Subnormal, tiny, infinite and NaN magnitudes.
    int exponent = 0;
    std::frexp(m, &exponent);
    return std::ldexp(DBL_EPSILON, exponent);
}

// True when |b - a| is strictly below the tolerance. Only zero is almost equal to zero: any
// other number is at least half the power of two of which its tolerance is a 2^-52 share
// (or above the smallest step, for the subnormal ones), so a test against zero, the
// commonest, is a plain comparison.
inline bool AlmostEqual(double a, double b) {
    if (b == 0) return a == 0;
    return std::fabs(b - a) < ComparisonTolerance(a, b);
}

// True when b exceeds a by more than the tolerance. From zero, for the same reason, that is
// any positive b.
inline bool DefinitelyLessThan(double a, double b) {
    if (a == 0) return b > 0;
    return b - a > ComparisonTolerance(a, b);
}

} // namespace plx::Common
