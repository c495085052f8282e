#pragma once

#include "PDF/Shading/ShadingPatch.h"

namespace plx::PDF::Shd {

// A tensor-product patch: the full 4 x 4 control net, m_grid[i][j] being pij (column i
// along u, row j along v). The surface is the sum of Bi(u) Bj(v) pij.
class TensorPatch final : public ShadingPatch {
public:
    void GetBBox(double& xmin, double& ymin, double& xmax, double& ymax) const override;
    void Eval(MeshVertex& out, double u, double v, int32_t n, bool want_color,
              bool want_point) const override;

    PatchPoint m_grid[4][4];
};

} // namespace plx::PDF::Shd
