#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "Common/Matrix2D.h"
#include "Common/Quad.h"

namespace plx::PDF {

// An axis-aligned box of the text engine: two corners, normally x1 <= x2 and y1 <= y2.
struct Box {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const Box&) const = default;
};

// Equal to the bit: what is kept once for many (a matrix, a box) then gives each of them the
// very numbers it had, a zero its sign.
inline bool SameBits(double a, double b) {
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}
inline bool SameBits(const Box& a, const Box& b) {
    return SameBits(a.x1, b.x1) && SameBits(a.y1, b.y1) && SameBits(a.x2, b.x2) &&
           SameBits(a.y2, b.y2);
}
inline bool SameBits(const Common::Matrix2D& a, const Common::Matrix2D& b) {
    return SameBits(a.m_a, b.m_a) && SameBits(a.m_b, b.m_b) && SameBits(a.m_c, b.m_c) &&
           SameBits(a.m_d, b.m_d) && SameBits(a.m_h, b.m_h) && SameBits(a.m_v, b.m_v);
}

// The operations below run several times per glyph: they are inline so that the glyph loop
// pays no call for them.

inline bool IsFiniteBox(const Box& b) {
    return std::isfinite(b.x1) && std::isfinite(b.y1) && std::isfinite(b.x2) && std::isfinite(b.y2);
}

// How far two boxes overlap in y; negative when they stand apart by that much.
inline double VerticalOverlap(const Box& a, const Box& b) {
    return std::min(a.y2, b.y2) - std::max(a.y1, b.y1);
}

// Takes the smaller x1, y1 and the larger x2, y2 of both boxes into `box`.
inline void GrowBox(Box& box, const Box& other) {
    box.x1 = std::min(box.x1, other.x1);
    box.y1 = std::min(box.y1, other.y1);
    box.x2 = std::max(box.x2, other.x2);
    box.y2 = std::max(box.y2, other.y2);
}

// The bounding box of a quadrilateral.
inline Box QuadBBox(const Common::Quad& quad) {
    Box box{quad[0], quad[1], quad[0], quad[1]};
    for (int k = 1; k < 4; ++k) {
        box.x1 = std::min(box.x1, quad[2 * k]);
        box.x2 = std::max(box.x2, quad[2 * k]);
        box.y1 = std::min(box.y1, quad[2 * k + 1]);
        box.y2 = std::max(box.y2, quad[2 * k + 1]);
    }
    return box;
}

// The corners of `box` that TransformBox maps first: chosen by the signs of a and d so that
// p0 stays the start of the baseline even under a mirroring matrix.
struct BoxCorners {
    double left, right, bottom, top;
    BoxCorners(const Box& box, const Common::Matrix2D& m)
        : left(m.m_a >= 0 ? box.x1 : box.x2), right(m.m_a >= 0 ? box.x2 : box.x1),
          bottom(m.m_d >= 0 ? box.y1 : box.y2), top(m.m_d >= 0 ? box.y2 : box.y1) {}
};

inline double MapX(const Common::Matrix2D& m, double x, double y) {
    return m.m_a * x + m.m_c * y + m.m_h;
}
inline double MapY(const Common::Matrix2D& m, double x, double y) {
    return m.m_b * x + m.m_d * y + m.m_v;
}

// True when `m` neither turns nor skews `box`, which is finite: the mapped corners then pair
// up (p0 and p3 share their x, p1 and p2 theirs; p0 and p1 share their y, p2 and p3 theirs)
// because the zero terms add nothing but the sign of a zero, and the bounding box follows
// from p0, p1 and p2 alone. (A zero times an infinite coordinate would give NaN.) The sum of
// the coordinates is finite only when each one is; a sum that overflows merely sends the box
// the general way.
inline bool IsUprightMapping(const Box& box, const Common::Matrix2D& m) {
    return m.m_b == 0 && m.m_c == 0 && std::isfinite(box.x1 + box.y1 + box.x2 + box.y2);
}

// The bounding box of p0, p1 and p2 of an upright mapping, as QuadBBox gives it for all four
// corners: min and max keep their first operand on a tie, so the partners of p0 and p2 never
// change the outcome.
inline Box UprightBBox(double x0, double y0, double x1, double y2) {
    return {std::min(x0, x1), std::min(y0, y2), std::max(x0, x1), std::max(y0, y2)};
}

// The corners of `box` mapped through `m` (p0 the start of the baseline, see BoxCorners).
inline Common::Quad MappedCorners(const Box& box, const Common::Matrix2D& m) {
    const BoxCorners c(box, m);
    const double xs[4] = {c.left, c.right, c.right, c.left};
    const double ys[4] = {c.bottom, c.bottom, c.top, c.top};
    Common::Quad quad;
    for (int k = 0; k < 4; ++k) {
        quad[2 * k] = MapX(m, xs[k], ys[k]);
        quad[2 * k + 1] = MapY(m, xs[k], ys[k]);
    }
    return quad;
}

// Maps the corners of `box` through `m` into `quad` (see MappedCorners); `box` becomes the
// bounding box of the mapped corners.
inline void TransformBox(Box& box, const Common::Matrix2D& m, Common::Quad& quad) {
    const bool upright = IsUprightMapping(box, m);
    quad = MappedCorners(box, m);
    box = upright ? UprightBBox(quad[0], quad[1], quad[2], quad[5]) : QuadBBox(quad);
}

// The bounding box of `box` mapped through `m`: TransformBox without the quadrilateral,
// which upright text (most glyphs) gets from three corners.
inline Box TransformedBBox(const Box& box, const Common::Matrix2D& m) {
    if (IsUprightMapping(box, m)) {
        const BoxCorners c(box, m);
        return UprightBBox(MapX(m, c.left, c.bottom), MapY(m, c.left, c.bottom),
                           MapX(m, c.right, c.bottom), MapY(m, c.right, c.top));
    }
    Box mapped = box;
    Common::Quad quad;
    TransformBox(mapped, m, quad);
    return mapped;
}

// True when the quadrilateral is an upright rectangle matching `box` within 0.001.
bool IsAxisAlignedQuad(const Box& box, const Common::Quad& quad);

} // namespace plx::PDF
