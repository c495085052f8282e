#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "Common/Matrix2D.h"
#include "PDF/ColorValue.h"
#include "PDF/Rect.h"
#include "PDF/Shading/GouraudMesh.h"
#include "PDF/Shading/PatchCell.h"

namespace plx::PDF::Shd {

// A point of a patch's control net, in shading space.
struct PatchPoint {
    double x = 0;
    double y = 0;
};

// One patch of a Coons or tensor-product patch mesh: a surface over the parameters u and
// v in 0 to 1, bounded by four cubic Bezier curves, with final colours at its corners
// (p00 at (0, 0), p03 at (0, 1), p33 at (1, 1), p30 at (1, 0); functions and palettes are
// applied when the patch is read).
//
// Each patch also carries its own tessellation, which the patch shading drives under its
// lock: the u and v samples it chooses, the grid of vertices evaluated on the patch, the
// cells refined until the colour inside each is close to what linear interpolation gives,
// and the two triangles and six directed edges of every cell that meets the clip, with the
// edges on the patch outline. Vertex positions stay in shading space; the device matrix
// (m_matrix) and the device clip (m_clip) only steer decisions. The lists are handed out by
// GetMesh and stay valid until the next tessellation of the patch.
class ShadingPatch {
public:
    // Bounds on one patch's tessellation, far above what real patches need at any size:
    // samples per direction, and cells (each split adds five vertices and four cells).
    static constexpr size_t kMaxSamples = 256;
    static constexpr size_t kMaxCells = size_t(1) << 16;

    virtual ~ShadingPatch();

    // The box of every control point under m_matrix.
    virtual void GetBBox(double& xmin, double& ymin, double& xmax, double& ymax) const = 0;
    // The surface point (x, y of `out`, m_matrix not applied) and/or its colour (`out`'s
    // colour, sized to `n` components, interpolated bilinearly between the corners) at
    // (u, v). What is not wanted is left as it was.
    virtual void Eval(MeshVertex& out, double u, double v, int32_t n, bool want_color,
                      bool want_point) const = 0;

    // --- Cells and triangles ---
    // Evaluates the grid of all (u, v) sample pairs and makes its cells; with `refine`,
    // splits cells (breadth first) until IsCellFlat holds for each, or m_cell_limit cells
    // exist.
    void BuildCells(bool refine);
    // Whether the colour at the cell's centre lies within `tolerance` of the mean of the
    // two corners of its diagonal (chosen first when not yet). True for a negative
    // tolerance and for colours that are not finite numbers.
    bool IsCellFlat(PatchCell& cell, double tolerance) const;
    // 0 (diagonal c1-c3) when c3 lies strictly inside the triangle c0, c1, c2; else 1.
    int32_t ChooseDiagonal(const PatchCell& cell) const;
    // Splits cell `index` in four at the midpoints of its sides and its centre (five new
    // vertices; the side midpoints lie halfway between the corners, the centre on the
    // surface), marks it split and lists the new cells' indices in `out`.
    void SplitCell(size_t index, std::vector<size_t>& out);
    // Whether the device box of the cell's corners meets m_clip.
    bool IsCellVisible(const PatchCell& cell) const;
    // Two triangles and their six edges for every visible cell in list order, and the
    // outline edges; sets m_complete when every cell was visible.
    void BuildTriangles();
    // Empties the samples and every list but the scratch cells.
    void ResetTessellation();

    // --- Folds ---
    // Makes a folding patch's cells safe to paint in list order: overlapping cells are split
    // until the pieces are thinner than `thin` device units, and the cells are sorted by v,
    // then u. The fold test runs once, when a direction has more than two samples.
    void ResolveFolds(double thin);
    // Whether two rows or two columns of an 8 x 8 net of patch points cross.
    bool DetectFold() const;
    // Adds midpoints of the longest intervals until the u (v) samples grew by `extra_u`
    // (`extra_v`).
    void EqualizeSamples(int32_t extra_u, int32_t extra_v);
    // Splits, round after round, every pair of visible cells that overlap while neither
    // lies after the other in (v, u) order; `split` tells whether any cell was split.
    void SplitOverlappingCells(bool& split, double thin);
    // True when the cells need no splitting: b starts after a ends in (v, u) order, or an
    // axis separates them.
    bool CellsConflict(const PatchCell& a, const PatchCell& b) const;
    // True when two sides are shorter than `tolerance` device units, or the two corners off
    // the longest side lie within it of that side's line; also for corners that are not
    // finite numbers, whose splitting could never end.
    bool IsCellThin(const PatchCell& cell, double tolerance) const;
    void CellCentre(const PatchCell& cell, double& x, double& y) const;

    // --- Curve flatness ---
    // How far the patch's curve from (su, sv) to (eu, ev) strays in device space from the
    // chord between `start` and `end` (shading space points at those parameters): the
    // largest distance from the evenly spaced chord points and from the chord's line, over
    // nine points. Raises "Bad parameter values" for a parameter outside 0 to 1.
    void evalEdgeDistortion(double& deviation, double& distortion, const MeshVertex& start,
                            const MeshVertex& end, double su, double sv, double eu,
                            double ev) const;
    // Whether the device box meets m_clip; `small` when it is below half a unit both ways.
    bool IsVisible(bool& small) const;

    // The mesh of the last triangle build; pointers into this patch's lists.
    GouraudMesh GetMesh() const;

    // Corner colours at p00, p03, p33 and p30.
    ColorValue m_colors[4];
    int32_t m_component_count = 0;
    Common::Matrix2D m_matrix;

    // Tessellation state.
    int32_t m_fold_state = -1; // -1 not known, 0 plain, 1 folds
    bool m_visible = false;
    bool m_complete = false;
    double m_color_tolerance = -1.0;
    size_t m_cell_limit = kMaxCells;
    std::set<double> m_u_samples;
    std::set<double> m_v_samples;
    std::vector<MeshVertex> m_vertices;
    std::vector<MeshEdge> m_edges;
    std::vector<MeshTriangle> m_triangles;
    std::vector<PatchCell> m_cells;
    std::vector<PatchCell> m_scratch_cells;
    std::vector<int32_t> m_boundary_edges;
    Rect m_clip;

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

private:
    // Appends the vertex at (u, v), point and colour evaluated; returns its index.
    int32_t AddVertex(double u, double v);
    // The means of the cell's corner parameters.
    void CentreParameters(const PatchCell& cell, double& u, double& v) const;
    // The device position of vertex i.
    void DevicePoint(int32_t i, double& x, double& y) const;
    // Whether vertex a comes after vertex b in (v, u) order.
    bool VertexAfter(int32_t a, int32_t b) const;
};

} // namespace plx::PDF::Shd
