/*
 * Splits an elliptical arc into cubic segments of about a quarter turn or less. Each is worked out
 * on the unit circle, symmetric about the x axis, then rotated to its middle angle and mapped onto
 * the ellipse.
 */
#include "PDF/Content/EllipticalArc.h"

#include <algorithm>
#include <cmath>

namespace plx::PDF {

namespace {

constexpr double kDegree = 0.017453292519943295;
constexpr double kTurn = 6.283185307179586;
constexpr double kQuarter = 1.5707963267948966;
// A remainder below this (about half a degree) is folded into the previous segment.
constexpr double kSweepTolerance = 0.01;

} // namespace

void EllipticalArcToBezier(double x, double y, double width, double height, double start,
                           double extent, std::vector<double>& points) {
    points.clear();
    const double rx = width * 0.5, ry = height * 0.5;
    const double cx = x + rx, cy = y + ry;
    double s = std::fmod(start * kDegree, kTurn);
    const double sweep = std::clamp(extent * kDegree, -kTurn, kTurn);
    // Leaving here also keeps sin_a, a divisor below, from being zero.
    if (std::fabs(sweep) < 1e-10) return;

    const auto put = [&](double p, double q) {
        points.push_back(cx + rx * p);
        points.push_back(cy + ry * q);
    };
    const double step = sweep > 0 ? kQuarter : -kQuarter;
    double total = 0;
    bool first = true;
    for (int segment = 0; segment < 4; ++segment) {
        double t = step;
        const double before = total;
        total += step;
        const bool last =
            sweep > 0 ? total >= sweep - kSweepTolerance : total <= sweep + kSweepTolerance;
        // An extent of 100 degrees gives segments of 90 and 10; 90.5 gives a single one, since the
        // remainder is within the tolerance.
        if (last || segment == 3) t = sweep - before;

        const double a = t / 2, m = s + a;
        const double cos_a = std::cos(a), sin_a = std::sin(a);
        // Puts the control points on the end tangents so that the curve's middle lies on the
        // circle. For a quarter turn, k is about 0.39, u 1.098 and w 0.317. A negative a flips w,
        // so clockwise arcs need no separate case.
        const double k = 4 * (1 - cos_a) / 3;
        const double u = cos_a + k, w = sin_a - k * cos_a / sin_a;
        const double cos_m = std::cos(m), sin_m = std::sin(m);
        const auto rotated = [&](double p, double q) {
            put(p * cos_m - q * sin_m, p * sin_m + q * cos_m);
        };
        if (first) {
            put(std::cos(m - a), std::sin(m - a));
            first = false;
        }
        rotated(u, -w);
        rotated(u, w);
        put(std::cos(m + a), std::sin(m + a));
        s += t;
        if (last) break;
    }
}

} // namespace plx::PDF
