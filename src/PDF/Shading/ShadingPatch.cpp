/*
 * Holds the arithmetic shared by patches: blending corner colours, boxing points after the device
 * matrix, recognising exact corners and weighting cubic control points.
 */
#include "PDF/Shading/ShadingPatch.h"

#include <algorithm>

namespace plx::PDF::Shd {

ShadingPatch::~ShadingPatch() = default;

void ShadingPatch::EvalColor(MeshVertex& out, double u, double v, int32_t n) const {
    const uint32_t count = n > 0 ? static_cast<uint32_t>(n) : 0;
    out.color.Resize(count);
    // A caller asking for more components than the corners hold gets 0 for the rest.
    uint32_t held = count;
    for (const ColorValue& c : m_colors) held = std::min(held, c.Size());
    // The weights sum to 1, and w4 belongs to m_colors[3], the corner at (1, 0). At u = 0.25, v =
    // 0.5 they are w1 = 0.375, w4 = 0.125, w2 = 0.375 and w3 = 0.125.
    const double w1 = (1 - u) * (1 - v), w4 = u * (1 - v), w2 = (1 - u) * v, w3 = u * v;
    for (uint32_t k = 0; k < count; ++k)
        out.color[k] = k >= held ? 0.0
                                 : w1 * m_colors[0][k] + w4 * m_colors[3][k] + w2 * m_colors[1][k] +
                                       w3 * m_colors[2][k];
}

void ShadingPatch::GetBBoxOf(const PatchPoint* points, int count, double& xmin, double& ymin,
                             double& xmax, double& ymax) const {
    for (int i = 0; i < count; ++i) {
        double x = points[i].x, y = points[i].y;
        m_matrix.Mult(x, y);
        // The first point seeds the box, so a count of 0 leaves the outputs untouched.
        if (i == 0) {
            xmin = xmax = x;
            ymin = ymax = y;
            continue;
        }
        xmin = std::min(xmin, x);
        xmax = std::max(xmax, x);
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
    }
}

// The comparison is exact: u = 0.9999 is no corner and gives -1.
int ShadingPatch::CornerAt(double u, double v) {
    if (u == 0 && v == 0) return 0;
    if (u == 0 && v == 1) return 1;
    if (u == 1 && v == 1) return 2;
    if (u == 1 && v == 0) return 3;
    return -1;
}

double ShadingPatch::Bernstein(int k, double t) {
    const double s = 1 - t;
    switch (k) {
    case 0:
        return s * s * s;
    case 1:
        return 3 * t * s * s;
    case 2:
        return 3 * t * t * s;
    case 3:
        return t * t * t;
    default:
        return 0;
    }
}

} // namespace plx::PDF::Shd
