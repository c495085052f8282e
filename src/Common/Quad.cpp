#include "Common/Quad.h"

#include <algorithm>
#include <cmath>

namespace plx::Common {

namespace {

constexpr double kIdentityFrameTolerance = 0.0001;

// Side of r relative to the line through a and b (its sign only is used).
double Side(const double* r, const double* a, const double* b) {
    return (r[0] - b[0]) * (b[1] - a[1]) - (r[1] - b[1]) * (b[0] - a[0]);
}

void Normalise(double& x, double& y) {
    const double len = std::sqrt(x * x + y * y);
    if (len != 0) {
        x /= len;
        y /= len;
    }
}

// Adds the unit edge directions of one quadrilateral: edges 0 and 2 along the baseline
// (the second one runs backwards), edges 1 and 3 upwards (the last one runs backwards).
void AddEdgeDirections(const double* q, double& xx, double& xy, double& yx, double& yy) {
    for (int k = 0; k < 4; ++k) {
        const int next = (k + 1) % 4;
        double dx = q[2 * next] - q[2 * k];
        double dy = q[2 * next + 1] - q[2 * k + 1];
        Normalise(dx, dy);
        switch (k) {
        case 0: xx += dx, xy += dy; break;
        case 1: yx += dx, yy += dy; break;
        case 2: xx -= dx, xy -= dy; break;
        default: yx -= dx, yy -= dy; break;
        }
    }
}

// p0 -> p1 runs along +x and p0 -> p3 along +y, with edges exactly parallel to the axes.
bool IsUprightRect(const double* q) {
    return q[1] == q[3] && q[5] == q[7] && q[0] == q[6] && q[2] == q[4] && q[2] >= q[0] &&
           q[7] >= q[1];
}

} // namespace

bool SegmentsIntersect(const double* p1, const double* p2, const double* q1, const double* q2) {
    if ((Side(q1, p1, p2) < 0) == (Side(q2, p1, p2) < 0)) return false;
    if ((Side(p1, q1, q2) < 0) == (Side(p2, q1, q2) < 0)) return false;
    return true;
}

bool UnionQuads(double* q, const double* others, size_t n) {
    if (n == 0) return true;
    // Upright rectangles (nearly every glyph) give their bounding rectangle, which is what the
    // mean-direction frame below comes to for them, without its square roots.
    bool upright = IsUprightRect(q);
    for (size_t i = 0; upright && i < n; ++i) upright = IsUprightRect(others + 8 * i);
    if (upright) {
        double x1 = q[0], y1 = q[1], x2 = q[2], y2 = q[7];
        for (size_t i = 0; i < n; ++i) {
            const double* o = others + 8 * i;
            x1 = std::min(x1, o[0]);
            y1 = std::min(y1, o[1]);
            x2 = std::max(x2, o[2]);
            y2 = std::max(y2, o[7]);
        }
        const double corners[8] = {x1, y1, x2, y1, x2, y2, x1, y2};
        std::copy(corners, corners + 8, q);
        return true;
    }
    double xx = 0, xy = 0, yx = 0, yy = 0;
    AddEdgeDirections(q, xx, xy, yx, yy);
    for (size_t i = 0; i < n; ++i) AddEdgeDirections(others + 8 * i, xx, xy, yx, yy);
    const double count = static_cast<double>(n + 1);
    xx /= count, xy /= count, yx /= count, yy /= count;
    Normalise(xx, xy);
    Normalise(yx, yy);
    const bool x_null = xx == 0 && xy == 0;
    const bool y_null = yx == 0 && yy == 0;
    if (y_null && !x_null) {
        yx = -xy;
        yy = xx;
    } else if (x_null && !y_null) {
        xx = yy;
        xy = -yx;
    } else if (x_null) {
        // Quadrilaterals without any extent have no direction: bound them upright rather
        // than collapse them to the origin.
        xx = 1, xy = 0, yx = 0, yy = 1;
    }
    GetBoundingQuad(q, others, n, xx, xy, yx, yy);
    return true;
}

void GetBoundingQuad(double* q, const double* others, size_t n, double xx, double xy, double yx,
                     double yy) {
    const bool identity = std::fabs(xx - 1) < kIdentityFrameTolerance &&
                          std::fabs(yy - 1) < kIdentityFrameTolerance &&
                          (std::fabs(xy) < kIdentityFrameTolerance ||
                           std::fabs(yx) < kIdentityFrameTolerance);
    // The inverse of the frame (xx, xy, yx, yy) takes a point into frame coordinates.
    double ia = 1, ib = 0, ic = 0, id = 1;
    if (!identity) {
        const double det = xx * yy - xy * yx;
        if (det != 0) {
            ia = yy / det;
            ib = -xy / det;
            ic = -yx / det;
            id = xx / det;
        }
    }
    double umin = HUGE_VAL, vmin = HUGE_VAL, umax = -HUGE_VAL, vmax = -HUGE_VAL;
    auto take = [&](const double* quad) {
        for (int k = 0; k < 4; ++k) {
            const double x = quad[2 * k], y = quad[2 * k + 1];
            const double u = identity ? x : x * ia + y * ic;
            const double v = identity ? y : x * ib + y * id;
            umin = std::min(umin, u);
            umax = std::max(umax, u);
            vmin = std::min(vmin, v);
            vmax = std::max(vmax, v);
        }
    };
    take(q);
    for (size_t i = 0; i < n; ++i) take(others + 8 * i);
    const double corners[4][2] = {{umin, vmin}, {umax, vmin}, {umax, vmax}, {umin, vmax}};
    for (int k = 0; k < 4; ++k) {
        const double u = corners[k][0], v = corners[k][1];
        q[2 * k] = identity ? u : u * xx + v * yx;
        q[2 * k + 1] = identity ? v : u * xy + v * yy;
    }
}

} // namespace plx::Common
