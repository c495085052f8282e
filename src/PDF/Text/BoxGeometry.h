#pragma once

#include <algorithm>

#include "Common/Matrix2D.h"
#include "Common/Quad.h"

namespace plx::PDF {

// An axis-aligned box of the text engine: two corners, normally x1 <= x2 and y1 <= y2.
struct Box {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const Box&) const = default;
};

// The three operations below run several times per glyph: they are inline so that the glyph
// loop pays no call for them.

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

// Maps the corners of `box` through `m` into `quad`, choosing them by the signs of a and d so
// that p0 stays the start of the baseline even under a mirroring matrix; `box` becomes the
// bounding box of the mapped corners.
inline void TransformBox(Box& box, const Common::Matrix2D& m, Common::Quad& quad) {
    const double left = m.m_a >= 0 ? box.x1 : box.x2;
    const double right = m.m_a >= 0 ? box.x2 : box.x1;
    const double bottom = m.m_d >= 0 ? box.y1 : box.y2;
    const double top = m.m_d >= 0 ? box.y2 : box.y1;
    const double xs[4] = {left, right, right, left};
    const double ys[4] = {bottom, bottom, top, top};
    for (int k = 0; k < 4; ++k) {
        quad[2 * k] = m.m_a * xs[k] + m.m_c * ys[k] + m.m_h;
        quad[2 * k + 1] = m.m_b * xs[k] + m.m_d * ys[k] + m.m_v;
    }
    box = QuadBBox(quad);
}

// True when the quadrilateral is an upright rectangle matching `box` within 0.001.
bool IsAxisAlignedQuad(const Box& box, const Common::Quad& quad);

} // namespace plx::PDF
