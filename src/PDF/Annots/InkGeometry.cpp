/*
 * Computes the points, boxes and index runs used to erase ink strokes, as free functions without
 * shared state. Both crossing searches intersect the segment's line with the line of each edge
 * through LineCrossing, then keep results that OnSegment places between the segment's ends. The
 * inside test rests on the sign of CrossProduct and therefore on the corner order.
 */
#include "PDF/Annots/InkGeometry.h"

#include <cmath>

namespace plx::PDF::Annots::InkGeometry {

namespace {

// The point where the line through a and b meets the line of the edge e1->e2; (0, 0) for
// parallel lines.
Vec2 LineCrossing(Vec2 a, Vec2 b, Vec2 e1, Vec2 e2) {
    // Solves (a + t * d - e1) x e = 0 for t. With a (0, 5), b (10, 5) and an edge from (4, 0) to
    // (4, 10), den is 100 and t is 0.4, giving (4, 5). As t is not limited to 0..1, callers check
    // the result with OnSegment.
    const Vec2 d = b - a, e = e2 - e1;
    const double den = e.y * d.x - e.x * d.y;
    if (std::fabs(den) < 1e-30) return {0, 0};
    const double t = ((a.y - e1.y) * e.x - (a.x - e1.x) * e.y) / den;
    return a + t * d;
}

bool OnSegment(Vec2 a, Vec2 b, Vec2 p, double tolerance) {
    // Measures the detour through p, not its distance from the line. For a segment of length 10, a
    // point 1 unit off the middle adds about 0.2: accepted with tolerance 0.5, refused with 0.1.
    return (a - p).Length() + (p - b).Length() - (a - b).Length() < tolerance;
}

} // namespace

double CrossProduct(Vec2 p1, Vec2 p2, Vec2 p3) {
    return (p3.x * p2.y - p2.x * p3.y) - (p1.y * p3.x - p1.x * p3.y) + (p1.y * p2.x - p1.x * p2.y);
}

bool IsPointInQuad(const Quad& q, Vec2 p) {
    // A positive product puts p to the right of an edge, which is outside when the corners run
    // counter-clockwise; 0 is on the edge's line and passes.
    for (size_t i = 0; i < 4; ++i)
        if (CrossProduct(q[i], q[(i + 1) % 4], p) > 0) return false;
    return true;
}

std::array<Vec2, 4> RectangleAround(Vec2 p, Vec2 q, double half_width) {
    // Equal points would otherwise divide by a zero length.
    if (p == q) q.x += 5;
    const Vec2 u = (q - p) / (q - p).Length();
    // The direction turned a quarter clockwise. For (0, 0) to (10, 0) and half width 2 the corners
    // are (-2, -2), (12, -2), (12, 2), (-2, 2).
    const Vec2 n{u.y, -u.x};
    const Vec2 along = half_width * u, across = half_width * n;
    return {p - along + across, q + along + across, q + along - across, p - along - across};
}

Vec2 ExtendEndPointByLength(Vec2 p, Vec2 q, double length, int32_t direction) {
    // From (0, 0) to (3, 4) with length 5 this gives (6, 8). The stop at 0 applies only to the
    // coded directions below.
    if (p != q) return q + length * (q - p) / (q - p).Length();
    const double s = length / std::sqrt(2.0);
    const auto down = [](double v, double by) { return std::fmax(v - by, 0.0); };
    switch (direction) {
    case 0:
        return {q.x, q.y + length};
    case 1:
        return {q.x + s, q.y + s};
    case 2:
        return {q.x + length, q.y};
    case 3:
        return {q.x + s, down(q.y, s)};
    case 4:
        return {q.x, down(q.y, length)};
    case 5:
        return {down(q.x, s), down(q.y, s)};
    case 6:
        return {down(q.x, length), q.y};
    case 7:
        return {down(q.x, s), q.y + s};
    default:
        return q;
    }
}

std::array<Vec2, 2> SegmentCrossings(Vec2 a, Vec2 b, const Quad& q) {
    Vec2 found[2];
    int count = 0;
    for (size_t i = 0; i < 4 && count < 2; ++i) {
        const Vec2 c = LineCrossing(a, b, q[i], q[(i + 1) % 4]);
        if (OnSegment(a, b, c, 0.5)) found[count++] = c;
    }
    // A single crossing is dropped too, so callers get both points or neither.
    if (count < 2) return {kNoPoint, kNoPoint};
    if ((found[1] - a).Length() < (found[0] - a).Length()) return {found[1], found[0]};
    return {found[0], found[1]};
}

Vec2 NearestCrossing(Vec2 a, Vec2 x, Vec2 guard, const Quad& q) {
    if ((a.x < 1 && a.y < 1) || (guard.x < 1 && guard.y < 1)) return kNoPoint;
    Vec2 best = kNoPoint;
    double best_dist = 0;
    bool found = false;
    for (size_t i = 0; i < 4; ++i) {
        const Vec2 c = LineCrossing(a, x, q[i], q[(i + 1) % 4]);
        if (!OnSegment(a, x, c, 0.1)) continue;
        const double dist = (c - a).Length();
        // The flag is needed because best starts as kNoPoint, which has no meaningful distance; on
        // a tie the earlier edge stays.
        if (!found || dist < best_dist) {
            best = c;
            best_dist = dist;
            found = true;
        }
    }
    return best;
}

Rect PointsRect(Vec2 p, Vec2 q) {
    const auto span = [](double u, double v, double& lo, double& hi) {
        lo = std::fmin(u, v);
        hi = std::fmax(u, v);
        // 10 and 12 become 5 and 17, while 10 and 15 stay as they are.
        if (hi - lo < 5) {
            lo -= 5;
            hi += 5;
        }
    };
    Rect r;
    span(p.x, q.x, r.x1, r.x2);
    span(p.y, q.y, r.y1, r.y2);
    return r;
}

void GroupConsecutive(const std::vector<uint32_t>& values,
                      std::vector<std::vector<uint32_t>>& out) {
    out.clear();
    for (size_t i = 0; i < values.size(); ++i) {
        // Compared in 64 bits, so that the largest value is not followed by 0.
        if (i == 0 || uint64_t(values[i - 1]) + 1 != values[i]) out.emplace_back();
        out.back().push_back(values[i]);
    }
}

} // namespace plx::PDF::Annots::InkGeometry
