#include "PDF/Annots/Squiggly.h"

#include <cmath>

#include "PDF/ElementBuilderImpl.h"

namespace plx::PDF::Annots {

namespace {

// Arches along one quadrilateral at most: the count follows the ratio of the baseline's
// length to the height, which a file can make as large as it likes.
constexpr double kMaxArches = 10000;
// The angle constant of the arches' control points, as the waves have always been drawn.
constexpr double kPi = 3.1415926;

// Builds the wave along the quadrilateral's bottom edge, p1 -> p2, into `path`.
void AddWave(ElementBuilderImpl& path, const QuadPoint& quad) {
    const Point& p1 = quad.p1;
    const Point& p2 = quad.p2;
    const double height = std::hypot(quad.p3.x - p2.x, quad.p3.y - p2.y);
    const double length = std::hypot(p2.x - p1.x, p2.y - p1.y);
    const double angle = std::atan2(p2.y - p1.y, p2.x - p1.x);
    path.MoveTo(p1.x, p1.y);
    double n = std::ceil(length / (height / 5));
    if (!std::isfinite(n)) {
        // No height: the arches would have no length; the wave flattens into the baseline.
        path.LineTo(p2.x, p2.y);
        return;
    }
    if (n < 2) n = 2;
    if (n > kMaxArches) n = kMaxArches;
    const double step = length / n;
    const double dx = std::cos(angle), dy = std::sin(angle);
    double sign = -1;
    for (double j = 0; j < n - 0.1; ++j) {
        const double bx = p1.x + j * step * dx, by = p1.y + j * step * dy;
        const double ex = p1.x + (j + 1) * step * dx, ey = p1.y + (j + 1) * step * dy;
        const double a1 = sign * kPi * 0.25 + angle;
        const double a2 = sign * kPi * 3 * 0.25 + angle;
        path.CurveTo(bx + std::cos(a1) * step * 0.5, by + std::sin(a1) * step * 0.5,
                     ex + std::cos(a2) * step * 0.5, ey + std::sin(a2) * step * 0.5, ex, ey);
        sign = -sign;
    }
}

} // namespace

void Squiggly::RefreshAppearanceImpl() {
    PLX_ANNOT_VERIFY_VALID();
    StrokeQuads(AddWave, true);
}

} // namespace plx::PDF::Annots
