#pragma once

#include <cstdint>

#include "Common/Matrix2D.h"
#include "PDF/ColorValue.h"
#include "PDF/Shading/GouraudMesh.h"

namespace plx::PDF::Shd {

// A point of a patch's control net, in shading space.
struct PatchPoint {
    double x = 0;
    double y = 0;
};

// One patch of a Coons or tensor-product patch mesh: a surface over the parameters u and
// v in 0 to 1, bounded by four cubic Bezier curves, with final colours at its corners
// (p00 at (0, 0), p03 at (0, 1), p33 at (1, 1), p30 at (1, 0); functions and palettes are
// applied when the patch is read). The patch tessellation adds the device matrix that
// GetBBox applies.
class ShadingPatch {
public:
    virtual ~ShadingPatch();

    // The box of every control point under m_matrix.
    virtual void GetBBox(double& xmin, double& ymin, double& xmax, double& ymax) const = 0;
    // The surface point (x, y of `out`, m_matrix not applied) and/or its colour (`out`'s
    // colour, sized to `n` components, interpolated bilinearly between the corners) at
    // (u, v).
    virtual void Eval(MeshVertex& out, double u, double v, int32_t n, bool want_color,
                      bool want_point) const = 0;

    // Corner colours at p00, p03, p33 and p30.
    ColorValue m_colors[4];
    int32_t m_component_count = 0;
    Common::Matrix2D m_matrix;

protected:
    // The colour part of Eval.
    void EvalColor(MeshVertex& out, double u, double v, int32_t n) const;
    // The box of `count` points under m_matrix.
    void GetBBoxOf(const PatchPoint* points, int count, double& xmin, double& ymin, double& xmax,
                   double& ymax) const;
    // The corner (0, 0), (0, 1), (1, 1) or (1, 0) that (u, v) is exactly, 0 to 3 in that
    // order, or -1.
    static int CornerAt(double u, double v);
    // The cubic Bernstein weight k (0 to 3) of t; 0 for any other k.
    static double Bernstein(int k, double t);
};

} // namespace plx::PDF::Shd
