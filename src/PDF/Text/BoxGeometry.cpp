/*
 * Compares a quad with a box in two steps: the slant of its edges, then its bounds.
 */
#include "PDF/Text/BoxGeometry.h"

#include <cmath>

namespace plx::PDF {

namespace {

constexpr double kAxisTolerance = 0.001;

} // namespace

bool IsAxisAlignedQuad(const Box& box, const Common::Quad& quad) {
    for (int k = 0; k < 3; ++k) {
        const double dx = std::fabs(quad[2 * k + 2] - quad[2 * k]);
        const double dy = std::fabs(quad[2 * k + 3] - quad[2 * k + 1]);
        // Slanted means moving along both axes: a step of (0.0005, 10) passes, one of (0.01, 10)
        // fails.
        if (dx > kAxisTolerance && dy > kAxisTolerance) return false;
    }
    const Box bounds = QuadBBox(quad);
    // QuadBBox orders its corners, so a box with x1 = 5, x2 = 0 never matches.
    return std::fabs(bounds.x1 - box.x1) < kAxisTolerance &&
           std::fabs(bounds.y1 - box.y1) < kAxisTolerance &&
           std::fabs(bounds.x2 - box.x2) < kAxisTolerance &&
           std::fabs(bounds.y2 - box.y2) < kAxisTolerance;
}

} // namespace plx::PDF
