/*
 * Converts between doubles and decimal text with plain arithmetic. FormatDouble hands whole
 * numbers within its range to FormatInteger; it scales other values by a power of ten found by
 * bisection, cuts six digits and lays them out around the point. ParseDouble accumulates digits
 * from left to right.
 */
#include "Filters/DoubleConversion.h"

#include <cmath>
#include <cstring>

namespace plx::Filters {

namespace {

constexpr double kPow100[] = {1.0, 1e100, 1e200, 1e300};
constexpr double kPow10x10[] = {1.0, 1e10, 1e20, 1e30, 1e40, 1e50, 1e60, 1e70, 1e80, 1e90};
constexpr double kPow1[] = {1.0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// 10^n built from exact factors, so that the same n always gives the same double.
double Pow10(int n) {
    // From 400 on, a / 100 would index past the end of kPow100. Pow10(-123) is 1 / 1e100 / 1e20 /
    // 1e3.
    if (n >= 400) return 1e304;
    if (n <= -400) return 1e-304;
    int a = n < 0 ? -n : n;
    int i = a / 100, j = (a / 10) % 10, k = a % 10;
    double r = 1.0;
    if (n >= 0) {
        if (i) r *= kPow100[i];
        if (j) r *= kPow10x10[j];
        if (k) r *= kPow1[k];
    } else {
        if (i) r = 1.0 / kPow100[i];
        if (j) r /= kPow10x10[j];
        if (k) r /= kPow1[k];
    }
    return r;
}

// Midpoint of the exponent search, halves rounded away from zero.
int MidAway(int lo, int hi) {
    // While hi - lo is at least 2 the result lies strictly between them, so the search keeps
    // shrinking: -4 and -1 give -3.
    int s = lo + hi;
    return s >= 0 ? (s + 1) / 2 : (s - 1) / 2;
}

char* FormatInteger(double value, char* buf, int32_t length) {
    // Digits are written backwards from the terminator: 42 in five bytes returns buf + 2.
    char* p = buf + length - 1;
    *p = '\0';
    bool neg = value < 0;
    uint64_t v = static_cast<uint64_t>(neg ? -value : value);
    do {
        if (p == buf) return nullptr;
        *--p = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    if (neg) {
        if (p == buf) return nullptr;
        *--p = '-';
    }
    return p;
}

} // namespace

char* FormatDouble(double x, char* buf, int32_t length) {
    if (!buf || length <= 0) return nullptr;
    if (x == std::floor(x) && x >= -2251799813685248.0 && x < 2251799813685247.0)
        return FormatInteger(x, buf, length);

    const bool neg = x < 0;
    const double a = std::fabs(x);
    int lo = -304, hi = 304;
    while (hi - lo > 1) {
        int mid = MidAway(lo, hi);
        if (a >= Pow10(mid))
            lo = mid;
        else
            hi = mid;
    }
    int e = lo;
    // Adding half a unit of the sixth digit rounds before the digits are cut: 123456.7 gives
    // 1.234572, hence 123457. A carry such as 9.999996 to 10.000001 is scaled back below.
    double m = a / Pow10(e) + 0.000005;
    if (m >= 10) {
        m /= 10;
        e += 1;
    }
    // NaN fails every comparison and ends with e at -304, while infinity ends above 40, so neither
    // reaches the casts to int.
    if (e > 40 || e < -38) {
        std::strncpy(buf, "0.0", static_cast<size_t>(length));
        return buf;
    }

    char digits[6];
    for (char& d : digits) {
        int digit = static_cast<int>(m);
        d = static_cast<char>('0' + digit);
        m = (m - digit) * 10;
    }
    int n = 6;
    while (n > 0 && digits[n - 1] == '0') --n;

    const int k = e + 1;
    char* p = buf;
    if (neg) *p++ = '-';
    if (k >= 6) {
        // Equality fails too, since the terminator needs a byte.
        if (k + 2 + neg >= length) return nullptr;
        std::memcpy(p, digits, 6);
        p += 6;
        for (int z = 0; z < k - 6; ++z) *p++ = '0';
        *p++ = '.';
        *p++ = '0';
        *p = '\0';
    } else if (k >= 1) {
        // Keeps at least one digit after the point: 99.99999 rounds to digits 100000 with n 1 and
        // k 3, so w is 4 and the text is 100.0.
        int w = n > k + 1 ? n : k + 1;
        if (w + 1 + neg >= length) return nullptr;
        std::memcpy(p, digits, static_cast<size_t>(k));
        p += k;
        *p++ = '.';
        for (int i = k; i < w; ++i) *p++ = digits[i];
        *p = '\0';
    } else {
        // 0.00123 has k -2, so two zeros precede 123.
        int z = -k;
        if (neg + 2 + z + n >= length) return nullptr;
        *p++ = '0';
        *p++ = '.';
        for (int i = 0; i < z; ++i) *p++ = '0';
        std::memcpy(p, digits, static_cast<size_t>(n));
        p += n;
        *p = '\0';
    }
    return buf;
}

bool ParseDouble(const char* p, const char* end, double& result) {
    const auto digit = [&p, end] { return p != end && *p >= '0' && *p <= '9'; };
    bool neg = false;
    if (p != end && *p == '-') {
        neg = true;
        ++p;
    }
    while (p != end && (*p == '+' || *p == '-')) ++p;

    uint32_t head = 0;
    int int_digits = 0;
    // Nine digits stay below 2^32, so head cannot overflow.
    while (int_digits < 9 && digit()) {
        head = head * 10 + static_cast<uint32_t>(*p - '0');
        ++int_digits;
        ++p;
    }
    result = head;
    while (digit()) {
        if (++int_digits > 38) return false;
        result = result * 10 + (*p - '0');
        ++p;
    }
    if (p != end && *p == '.') {
        ++p;
        if (p != end && (*p == '+' || *p == '-')) ++p;
        double f = 0.1;
        while (digit()) {
            result += (*p - '0') * f;
            f *= 0.1;
            ++p;
        }
    }
    if (neg) result = -result;
    return p == end;
}

bool ParseDouble(const char* text, double& result) {
    return ParseDouble(text, text + std::strlen(text), result);
}

} // namespace plx::Filters
