/*
 * Bounds and evaluates the surface spanned by a 4 x 4 control net, with colour and position
 * computed independently on request.
 */
#include "PDF/Shading/TensorPatch.h"

namespace plx::PDF::Shd {

void TensorPatch::GetBBox(double& xmin, double& ymin, double& xmax, double& ymax) const {
    // For u and v from 0 to 1 the surface stays within the hull of its control points, so this box
    // encloses it but may be larger.
    GetBBoxOf(&m_grid[0][0], 16, xmin, ymin, xmax, ymax);
}

void TensorPatch::Eval(MeshVertex& out, double u, double v, int32_t n, bool want_color,
                       bool want_point) const {
    if (want_color) EvalColor(out, u, v, n);
    if (!want_point) return;
    // The corners p00, p03, p33, p30 by CornerAt's numbering.
    static constexpr int kCorner[4][2] = {{0, 0}, {0, 3}, {3, 3}, {3, 0}};
    // Corners return the control point unchanged, free of the rounding of the weighted sum.
    if (const int corner = CornerAt(u, v); corner >= 0) {
        const PatchPoint& p = m_grid[kCorner[corner][0]][kCorner[corner][1]];
        out.x = p.x;
        out.y = p.y;
        return;
    }
    double x = 0, y = 0;
    for (int i = 0; i < 4; ++i) {
        const double bu = Bernstein(i, u);
        for (int j = 0; j < 4; ++j) {
            const double w = bu * Bernstein(j, v);
            x += w * m_grid[i][j].x;
            y += w * m_grid[i][j].y;
        }
    }
    out.x = x;
    out.y = y;
}

} // namespace plx::PDF::Shd
