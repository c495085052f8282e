/*
 * Turns one patch into triangles that can be painted with linearly interpolated colours. The u and
 * v samples must be in place first; BuildCells evaluates the patch at their grid and can split
 * cells until the colour in them is flat enough, and BuildTriangles then makes triangles, directed
 * edges and outline links from the cells that meet the clip. Cells, edges and triangles name
 * vertices by index, so they survive growth of the vertex list, whereas the pointers from GetMesh
 * do not. The visibility and distortion measurements work in device space and change none of these
 * lists.
 */
#include "PDF/Shading/ShadingPatch.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "Common/Exception.h"

namespace plx::PDF::Shd {

namespace {

// The z component of p x q, whose sign tells on which side of p the vector q lies; 0 means they
// are parallel or one is zero.
double Cross(double px, double py, double qx, double qy) {
    return px * qy - py * qx;
}

} // namespace

// The reference points into m_vertices, so nothing may append to that list before its last use
// here.
int32_t ShadingPatch::AddVertex(double u, double v) {
    MeshVertex& vertex = m_vertices.emplace_back();
    Eval(vertex, u, v, m_component_count, true, true);
    vertex.u = u;
    vertex.v = v;
    return static_cast<int32_t>(m_vertices.size() - 1);
}

// Works on copies, because the stored positions must stay in shading space.
void ShadingPatch::DevicePoint(int32_t i, double& x, double& y) const {
    x = m_vertices[i].x;
    y = m_vertices[i].y;
    m_matrix.Mult(x, y);
}

void ShadingPatch::BuildCells(bool refine) {
    const size_t nu = m_u_samples.size(), nv = m_v_samples.size();
    m_vertices.clear();
    m_vertices.reserve(nu * nv);
    m_cells.clear();
    m_cells.reserve(nu * nv);
    std::deque<size_t> queue;
    size_t j = 0;
    for (double v : m_v_samples) {
        size_t i = 0;
        for (double u : m_u_samples) {
            const size_t k = j * nu + i;
            AddVertex(u, v);
            // Vertices are numbered row by row, and a cell is made when its second corner k is
            // added. Corners k + nu and k + nu - 1 belong to the next row and do not exist yet, so
            // only their indices may be used here. With nu = 3, the first cell gets corners 0, 1,
            // 4 and 3. Fewer than two samples in either direction give no cells.
            if (j + 1 < nv && i > 0) {
                PatchCell& cell = m_cells.emplace_back();
                cell.c[0] = static_cast<int32_t>(k - 1);
                cell.c[1] = static_cast<int32_t>(k);
                cell.c[2] = static_cast<int32_t>(k + nu);
                cell.c[3] = static_cast<int32_t>(k + nu - 1);
                // A side counts as border when it lies on the first or last sample, which is the
                // patch outline only if the samples include 0 and 1.
                cell.bottom = j == 0;
                cell.right = i == nu - 1;
                cell.top = j == nv - 2;
                cell.left = i == 1;
                cell.u = m_vertices[k - 1].u;
                cell.v = m_vertices[k - 1].v;
                queue.push_back(m_cells.size() - 1);
            }
            ++i;
        }
        ++j;
    }
    if (!refine) return;

    m_scratch_cells.clear();
    m_scratch_cells.reserve(m_cells.size() * 2);
    std::vector<size_t> parts;
    while (!queue.empty()) {
        // The queue holds indices rather than references because SplitCell appends to m_cells and
        // may move it. Split parents stay in the list and count towards the limit: one cell split
        // once makes m_cells hold five, of which four are still in use.
        const size_t s = queue.front();
        queue.pop_front();
        // Past the cell limit the cells left are taken as they are.
        if (m_cells.size() + 4 > m_cell_limit || IsCellFlat(m_cells[s], m_color_tolerance)) {
            m_scratch_cells.push_back(m_cells[s]);
            continue;
        }
        SplitCell(s, parts);
        queue.insert(queue.end(), parts.begin(), parts.end());
    }
    // Only unsplit cells were collected, so the swap drops the parents from the working list. A
    // cell accepted because of the limit may still have no diagonal; BuildTriangles chooses it
    // then.
    m_cells.swap(m_scratch_cells);
}

void ShadingPatch::CentreParameters(const PatchCell& cell, double& u, double& v) const {
    u = v = 0;
    for (int32_t corner : cell.c) {
        u += m_vertices[corner].u;
        v += m_vertices[corner].v;
    }
    u /= 4;
    v /= 4;
}

// A negative tolerance returns before anything is evaluated, so the diagonal stays unchosen.
// Otherwise the worst component decides: diagonal corners of 0.2 and 0.6 have the mean 0.4, so a
// centre of 0.5 is about 0.1 off and passes a tolerance of 0.15.
bool ShadingPatch::IsCellFlat(PatchCell& cell, double tolerance) const {
    if (tolerance < 0) return true;
    double u, v;
    CentreParameters(cell, u, v);
    MeshVertex centre;
    Eval(centre, u, v, m_component_count, true, false);
    if (cell.diagonal == -1) cell.diagonal = ChooseDiagonal(cell);
    const MeshVertex& a = m_vertices[cell.c[cell.diagonal == 1 ? 0 : 1]];
    const MeshVertex& b = m_vertices[cell.c[cell.diagonal == 1 ? 2 : 3]];
    double error = 0;
    for (int32_t k = 0; k < m_component_count; ++k)
        error = std::max(error, std::fabs(centre.color[k] - (0.5 * a.color[k] + 0.5 * b.color[k])));
    // Colours that are not numbers could never become flat.
    if (!std::isfinite(error)) return true;
    return tolerance >= error;
}

int32_t ShadingPatch::ChooseDiagonal(const PatchCell& cell) const {
    const MeshVertex& p0 = m_vertices[cell.c[0]];
    const MeshVertex& p1 = m_vertices[cell.c[1]];
    const MeshVertex& p2 = m_vertices[cell.c[2]];
    const MeshVertex& p3 = m_vertices[cell.c[3]];
    // Each value places c3 against one side of the triangle c0, c1, c2; equal signs on all three
    // mean it is inside, whichever way the cell winds. For (0,0), (4,0), (0,4) and c3 = (1,1) they
    // are 4, 8 and 4, so the cut runs from c1 to c3; a cut from c0 to c2 would lay one triangle
    // over the other. A zero, with c3 on a side's line, counts as not inside.
    const double z1 = Cross(p1.x - p0.x, p1.y - p0.y, p3.x - p0.x, p3.y - p0.y);
    const double z2 = Cross(p2.x - p1.x, p2.y - p1.y, p3.x - p1.x, p3.y - p1.y);
    const double z3 = Cross(p0.x - p2.x, p0.y - p2.y, p3.x - p2.x, p3.y - p2.y);
    const bool inside = (z1 > 0 && z2 > 0 && z3 > 0) || (z1 < 0 && z2 < 0 && z3 < 0);
    return inside ? 0 : 1;
}

void ShadingPatch::SplitCell(size_t index, std::vector<size_t>& out) {
    out.clear();
    // A copy, because the push_back calls below may move m_cells.
    const PatchCell parent = m_cells[index];
    int32_t mid[4];
    for (int k = 0; k < 4; ++k) {
        const MeshVertex& a = m_vertices[parent.c[k]];
        const MeshVertex& b = m_vertices[parent.c[(k + 1) % 4]];
        MeshVertex m;
        m.u = (a.u + b.u) / 2;
        m.v = (a.v + b.v) / 2;
        // Only the colour lies on the surface; the position is the mean of the corners.
        Eval(m, m.u, m.v, m_component_count, true, false);
        // Halfway between the corners, the new vertex stays on the straight side of a neighbour
        // that is not split, so no gap opens between them. The references a and b are last used
        // here, before push_back can move the vertices.
        m.x = (a.x + b.x) / 2;
        m.y = (a.y + b.y) / 2;
        m_vertices.push_back(std::move(m));
        mid[k] = static_cast<int32_t>(m_vertices.size() - 1);
    }
    double u, v;
    CentreParameters(parent, u, v);
    const int32_t centre = AddVertex(u, v);
    m_cells[index].split = true;

    // Each child keeps the parent's corner order: low u and v first, then high u, then both high,
    // then high v. The border flags, the diagonal choice and the u and v taken from corner 0 rely
    // on it.
    const int32_t corners[4][4] = {{parent.c[0], mid[0], centre, mid[3]},
                                   {mid[0], parent.c[1], mid[1], centre},
                                   {centre, mid[1], parent.c[2], mid[2]},
                                   {mid[3], centre, mid[2], parent.c[3]}};
    // A child inherits a border flag only for a side that is part of the parent's side; sides
    // through the centre are inner.
    const bool borders[4][4] = {{parent.bottom, false, false, parent.left},
                                {parent.bottom, parent.right, false, false},
                                {false, parent.right, parent.top, false},
                                {false, false, parent.top, parent.left}};
    for (int n = 0; n < 4; ++n) {
        PatchCell cell;
        std::copy_n(corners[n], 4, cell.c);
        cell.bottom = borders[n][0];
        cell.right = borders[n][1];
        cell.top = borders[n][2];
        cell.left = borders[n][3];
        cell.u = m_vertices[corners[n][0]].u;
        cell.v = m_vertices[corners[n][0]].v;
        m_cells.push_back(cell);
        out.push_back(m_cells.size() - 1);
    }
}

// Tests the box of the corners, which contains both triangles, so a slanted cell near the clip may
// be kept although its triangles miss it.
bool ShadingPatch::IsCellVisible(const PatchCell& cell) const {
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    for (int k = 0; k < 4; ++k) {
        double x, y;
        DevicePoint(cell.c[k], x, y);
        xmin = k == 0 ? x : std::min(xmin, x);
        xmax = k == 0 ? x : std::max(xmax, x);
        ymin = k == 0 ? y : std::min(ymin, y);
        ymax = k == 0 ? y : std::max(ymax, y);
    }
    Rect common;
    return common.IntersectRect(Rect(xmin, ymin, xmax, ymax), m_clip);
}

void ShadingPatch::BuildTriangles() {
    const size_t n = m_cells.size();
    m_triangles.clear();
    m_triangles.reserve(2 * n);
    m_edges.clear();
    m_edges.reserve(6 * n);
    m_boundary_edges.clear();
    m_boundary_edges.reserve(static_cast<size_t>(std::sqrt(static_cast<double>(n))));
    // Vertices outlive a triangle build, so marks and links from an earlier one must go first.
    for (MeshVertex& vertex : m_vertices) {
        vertex.used = false;
        vertex.next_boundary_edge = -1;
        vertex.prev_boundary_edge = -1;
    }
    // Per diagonal and triangle: the corners, then each edge's ends and the border flag
    // (0 bottom, 1 right, 2 top, 3 left, -1 inner) that makes it an outline edge.
    struct EdgeSpec {
        int from, to, border;
    };
    struct TriangleSpec {
        int corners[3];
        EdgeSpec edges[3];
    };
    // Both triangles of a cell run the same way round, so their shared side appears twice, in
    // opposite directions, and the outer sides follow c0, c1, c2, c3. With diagonal 1, a cell with
    // corners 0, 1, 4, 3 gives triangles 0, 1, 4 and 0, 4, 3.
    static constexpr TriangleSpec kTriangles[2][2] = {
        // diagonal 0: c1-c3
        {{{1, 3, 0}, {{0, 1, 0}, {3, 0, 3}, {1, 3, -1}}},
         {{1, 2, 3}, {{3, 1, -1}, {1, 2, 1}, {2, 3, 2}}}},
        // diagonal 1: c0-c2
        {{{0, 1, 2}, {{0, 1, 0}, {1, 2, 1}, {2, 0, -1}}},
         {{0, 2, 3}, {{0, 2, -1}, {2, 3, 2}, {3, 0, 3}}}},
    };
    for (PatchCell& cell : m_cells) {
        if (!IsCellVisible(cell)) {
            // The flag is only cleared in this method, so its value before the call is what a
            // fully visible patch keeps.
            m_complete = false;
            continue;
        }
        for (int32_t corner : cell.c) m_vertices[corner].used = true;
        if (cell.diagonal == -1) cell.diagonal = ChooseDiagonal(cell);
        const bool border[4] = {cell.bottom, cell.right, cell.top, cell.left};
        for (const TriangleSpec& spec : kTriangles[cell.diagonal]) {
            // The index is taken before the triangle is appended, since its edges are stored first
            // and refer to it.
            const auto tri = static_cast<int32_t>(m_triangles.size());
            for (const EdgeSpec& e : spec.edges) {
                // The triangle's corner that is not on the edge.
                int32_t opposite = -1;
                for (int corner : spec.corners)
                    if (corner != e.from && corner != e.to) opposite = cell.c[corner];
                m_edges.push_back({static_cast<uint32_t>(cell.c[e.from]),
                                   static_cast<uint32_t>(cell.c[e.to]), tri, -1, opposite});
                if (e.border >= 0 && border[e.border]) {
                    const auto index = static_cast<int32_t>(m_edges.size() - 1);
                    // An outline edge is the next one of its start vertex and the previous one of
                    // its end vertex, so the outline can be followed from vertex to vertex.
                    m_vertices[cell.c[e.from]].next_boundary_edge = index;
                    m_vertices[cell.c[e.to]].prev_boundary_edge = index;
                    m_boundary_edges.push_back(index);
                }
            }
            m_triangles.push_back({static_cast<uint32_t>(cell.c[spec.corners[0]]),
                                   static_cast<uint32_t>(cell.c[spec.corners[1]]),
                                   static_cast<uint32_t>(cell.c[spec.corners[2]]), true});
        }
    }
}

// The fold state, tolerance, clip and flags are kept; only the samples and lists start afresh.
void ShadingPatch::ResetTessellation() {
    m_u_samples.clear();
    m_v_samples.clear();
    m_vertices.clear();
    m_edges.clear();
    m_triangles.clear();
    m_cells.clear();
    m_boundary_edges.clear();
}

bool ShadingPatch::IsVisible(bool& small) const {
    double xmin, ymin, xmax, ymax;
    GetBBox(xmin, ymin, xmax, ymax);
    // Both extents must be below the bound: a box of 0.4 by 3 is not small. The value is set even
    // when the patch misses the clip.
    small = xmax - xmin < 0.5 && ymax - ymin < 0.5;
    Rect common;
    return common.IntersectRect(Rect(xmin, ymin, xmax, ymax), m_clip);
}

// Distortion compares points at equal parameters, deviation only the distance from the chord's
// line. With a chord from (0,0) to (10,0) and the curve at (7,0) for t = 0.5, that sample gives a
// distortion of 2 but a deviation of 0: the shape is straight, the spacing uneven.
void ShadingPatch::evalEdgeDistortion(double& deviation, double& distortion,
                                      const MeshVertex& start, const MeshVertex& end, double su,
                                      double sv, double eu, double ev) const {
    const auto in_range = [](double t) { return t >= 0 && t <= 1; };
    PLX_VERIFY(in_range(su) && in_range(sv) && in_range(eu) && in_range(ev),
               "Bad parameter values");
    double ax = start.x, ay = start.y, bx = end.x, by = end.y;
    m_matrix.Mult(ax, ay);
    m_matrix.Mult(bx, by);
    const double chord2 = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
    double worst_distortion = 0, worst_deviation = 0;
    MeshVertex q;
    for (int i = 1; i <= 9; ++i) {
        const double t = i / 10.0;
        Eval(q, su + t * (eu - su), sv + t * (ev - sv), m_component_count, false, true);
        double qx = q.x, qy = q.y;
        m_matrix.Mult(qx, qy);
        const double lx = ax + t * (bx - ax), ly = ay + t * (by - ay);
        const double d2 = (qx - lx) * (qx - lx) + (qy - ly) * (qy - ly);
        double dev2;
        // A closed curve has no chord line and would divide by zero, so the distance from the
        // start point stands in.
        if (chord2 == 0) {
            dev2 = (qx - ax) * (qx - ax) + (qy - ay) * (qy - ay);
        } else {
            // This is the cross product of the chord with the offset from it; its square over the
            // squared chord length is the squared distance to the line. Roots are taken once,
            // after the loop.
            const double c = (ay - qy) * (bx - ax) - (ax - qx) * (by - ay);
            dev2 = c * c / chord2;
        }
        // Points that are not numbers never compare greater, so they end the splitting.
        if (d2 > worst_distortion) worst_distortion = d2;
        if (dev2 > worst_deviation) worst_deviation = dev2;
    }
    distortion = std::sqrt(worst_distortion);
    deviation = std::sqrt(worst_deviation);
}

GouraudMesh ShadingPatch::GetMesh() const {
    GouraudMesh mesh;
    // Vertices of cells outside the clip are counted too; their used mark is false unless a
    // visible cell shares them.
    mesh.vertex_count = static_cast<uint32_t>(m_vertices.size());
    mesh.triangle_count = static_cast<uint32_t>(m_triangles.size());
    mesh.edge_count = static_cast<uint32_t>(m_edges.size());
    mesh.boundary_edge_count = static_cast<uint32_t>(m_boundary_edges.size());
    mesh.vertices = m_vertices.empty() ? nullptr : m_vertices.data();
    mesh.triangles = m_triangles.empty() ? nullptr : m_triangles.data();
    mesh.edges = m_edges.empty() ? nullptr : m_edges.data();
    mesh.boundary_edges = m_boundary_edges.empty() ? nullptr : m_boundary_edges.data();
    return mesh;
}

} // namespace plx::PDF::Shd
