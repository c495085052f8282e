#include "PDF/Shading/CoonsPatch.h"

namespace plx::PDF::Shd {

namespace {

// Stream positions of the corners p00, p03, p33, p30.
constexpr int kCorners[4] = {0, 3, 6, 9};
// The boundary curves' control points by stream position: C0(u) over p00 p10 p20 p30,
// C1(u) over p03 p13 p23 p33, D0(v) over p00 p01 p02 p03, D1(v) over p30 p31 p32 p33.
constexpr int kC0[4] = {0, 11, 10, 9};
constexpr int kC1[4] = {3, 4, 5, 6};
constexpr int kD0[4] = {0, 1, 2, 3};
constexpr int kD1[4] = {9, 8, 7, 6};

} // namespace

void CoonsPatch::GetBBox(double& xmin, double& ymin, double& xmax, double& ymax) const {
    GetBBoxOf(m_points, 12, xmin, ymin, xmax, ymax);
}

void CoonsPatch::Eval(MeshVertex& out, double u, double v, int32_t n, bool want_color,
                      bool want_point) const {
    if (want_color) EvalColor(out, u, v, n);
    if (!want_point) return;
    if (const int corner = CornerAt(u, v); corner >= 0) {
        out.x = m_points[kCorners[corner]].x;
        out.y = m_points[kCorners[corner]].y;
        return;
    }
    const auto curve = [&](const int* idx, double t, double PatchPoint::*axis) {
        double sum = 0;
        for (int k = 0; k < 4; ++k) sum += Bernstein(k, t) * (m_points[idx[k]].*axis);
        return sum;
    };
    const PatchPoint& p00 = m_points[0];
    const PatchPoint& p03 = m_points[3];
    const PatchPoint& p33 = m_points[6];
    const PatchPoint& p30 = m_points[9];
    for (double PatchPoint::*axis : {&PatchPoint::x, &PatchPoint::y}) {
        const double bilinear = (1 - v) * ((1 - u) * (p00.*axis) + u * (p30.*axis)) +
                                v * ((1 - u) * (p03.*axis) + u * (p33.*axis));
        const double value = (1 - v) * curve(kC0, u, axis) + v * curve(kC1, u, axis) +
                             (1 - u) * curve(kD0, v, axis) + u * curve(kD1, v, axis) - bilinear;
        (axis == &PatchPoint::x ? out.x : out.y) = value;
    }
}

} // namespace plx::PDF::Shd
