#pragma once

#include "PDF/Shading/ShadingPatch.h"

namespace plx::PDF::Shd {

// A Coons patch: twelve boundary control points in stream order, m_points[0] to [11]
// being p00, p01, p02, p03, p13, p23, p33, p32, p31, p30, p20, p10 (pij: column i along u,
// row j along v). The surface is the Coons blend of its four boundary curves.
class CoonsPatch final : public ShadingPatch {
public:
    void GetBBox(double& xmin, double& ymin, double& xmax, double& ymax) const override;
    void Eval(MeshVertex& out, double u, double v, int32_t n, bool want_color,
              bool want_point) const override;

    PatchPoint m_points[12];
};

} // namespace plx::PDF::Shd
