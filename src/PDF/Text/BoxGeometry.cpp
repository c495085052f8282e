#include "PDF/Text/BoxGeometry.h"

#include <algorithm>
#include <cmath>

namespace plx::PDF {

namespace {

constexpr double kAxisTolerance = 0.001;

} // namespace

void GrowBox(Box& box, const Box& other) {
    box.x1 = std::min(box.x1, other.x1);
    box.y1 = std::min(box.y1, other.y1);
    box.x2 = std::max(box.x2, other.x2);
    box.y2 = std::max(box.y2, other.y2);
}

void TransformBox(Box& box, const Common::Matrix2D& m, Common::Quad& quad) {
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

Box QuadBBox(const Common::Quad& quad) {
    Box box{quad[0], quad[1], quad[0], quad[1]};
    for (int k = 1; k < 4; ++k) {
        box.x1 = std::min(box.x1, quad[2 * k]);
        box.x2 = std::max(box.x2, quad[2 * k]);
        box.y1 = std::min(box.y1, quad[2 * k + 1]);
        box.y2 = std::max(box.y2, quad[2 * k + 1]);
    }
    return box;
}

bool IsAxisAlignedQuad(const Box& box, const Common::Quad& quad) {
    for (int k = 0; k < 3; ++k) {
        const double dx = std::fabs(quad[2 * k + 2] - quad[2 * k]);
        const double dy = std::fabs(quad[2 * k + 3] - quad[2 * k + 1]);
        if (dx > kAxisTolerance && dy > kAxisTolerance) return false;
    }
    const Box bounds = QuadBBox(quad);
    return std::fabs(bounds.x1 - box.x1) < kAxisTolerance &&
           std::fabs(bounds.y1 - box.y1) < kAxisTolerance &&
           std::fabs(bounds.x2 - box.x2) < kAxisTolerance &&
           std::fabs(bounds.y2 - box.y2) < kAxisTolerance;
}

} // namespace plx::PDF
