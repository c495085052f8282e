/*
 * Finds out whether a patch folds over itself and, if it does, refines the cells that overlap and
 * puts all cells in painting order. ResolveFolds drives the sequence: a coarse test on a net of
 * curves, equal sample counts in u and v with the cells rebuilt, rounds of splitting, then removal
 * of the split cells and a sort. Each round takes up the parts made by the one before, and passes
 * them on as indices because m_cells grows meanwhile. The (v, u) order is written out both in
 * After and in the final sort, and the two must agree.
 */
#include "PDF/Shading/ShadingPatch.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <queue>
#include <utility>

#include "Common/Exception.h"
#include "PDF/Shading/CellBucketGrid.h"
#include "PDF/Shading/FoldSegment.h"

namespace plx::PDF::Shd {

namespace {

// Whether the cell (or vertex) at (ua, va) comes after the one at (ub, vb) in (v, u) order.
bool After(double ua, double va, double ub, double vb) {
    return va > vb || (va == vb && ua > ub);
}

// Adds midpoints of the longest intervals of `samples` until it holds `target` values.
void GrowSamples(std::set<double>& samples, size_t target) {
    using Interval = std::pair<double, std::pair<double, double>>; // length, ends
    // The longest interval is on top, and equal lengths go to the larger start: {0, 1} with target
    // 4 gains 0.5, then 0.75 before 0.25. With fewer than two samples, or once no interval can be
    // halved in double precision, the set stays below the target.
    std::priority_queue<Interval> heap;
    for (auto it = samples.begin(); it != samples.end() && std::next(it) != samples.end(); ++it)
        heap.push({*std::next(it) - *it, {*it, *std::next(it)}});
    while (samples.size() < target && !heap.empty()) {
        const auto [a, b] = heap.top().second;
        heap.pop();
        const double m = (a + b) * 0.5;
        if (!(m > a && m < b)) continue; // too narrow to split
        heap.push({m - a, {a, m}});
        heap.push({b - m, {m, b}});
        samples.insert(m);
    }
}

} // namespace

bool ShadingPatch::VertexAfter(int32_t a, int32_t b) const {
    return After(m_vertices[a].u, m_vertices[a].v, m_vertices[b].u, m_vertices[b].v);
}

// The answer of DetectFold is kept in m_fold_state, so the test runs once. While both directions
// have two samples or fewer the state stays -1, which leaves the question open for a later call
// with more samples.
void ShadingPatch::ResolveFolds(double thin) {
    if (m_fold_state == -1 && (m_u_samples.size() > 2 || m_v_samples.size() > 2))
        m_fold_state = DetectFold() ? 1 : 0;
    if (m_fold_state != 1) return;
    const size_t m = std::max(m_u_samples.size(), m_v_samples.size());
    if (m_u_samples.size() < m || m_v_samples.size() < m) {
        EqualizeSamples(static_cast<int32_t>(m - m_u_samples.size()),
                        static_cast<int32_t>(m - m_v_samples.size()));
        // The present cells were made from the old samples, so they have to be rebuilt before any
        // splitting.
        BuildCells(false);
    }
    bool split = false;
    try {
        SplitOverlappingCells(split, thin);
    } catch (const Common::Exception&) {
        // The cells split so far stay split; painting order is still fixed below.
    } catch (const std::bad_alloc&) {
    }
    // Tested after the handlers too, since an exception may leave some cells already replaced by
    // their parts; keeping both would paint the same area twice.
    if (split) {
        m_scratch_cells.clear();
        for (const PatchCell& cell : m_cells)
            if (!cell.split) m_scratch_cells.push_back(cell);
        m_cells.swap(m_scratch_cells);
    }
    std::sort(m_cells.begin(), m_cells.end(), [](const PatchCell& a, const PatchCell& b) {
        return a.v != b.v ? a.v < b.v : a.u < b.u;
    });
}

// Samples eight curves of constant v, then eight of constant u, and reports a fold when curves of
// one family cross. In a patch that lies flat such curves keep apart inside it. The net is coarse,
// so a fold smaller than its spacing can go unnoticed.
bool ShadingPatch::DetectFold() const {
    static constexpr double kNet[8] = {0, 0.15, 0.3, 0.45, 0.6, 0.75, 0.9, 1};
    MeshVertex point;
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<FoldSegment> segments;
        segments.reserve(64);
        double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
        bool first = true;
        for (int32_t r = 0; r < 8; ++r) {
            double px = 0, py = 0;
            for (int b = 0; b < 8; ++b) {
                const double u = pass == 0 ? kNet[b] : kNet[r];
                const double v = pass == 0 ? kNet[r] : kNet[b];
                Eval(point, u, v, m_component_count, false, true);
                if (first) {
                    xmin = xmax = point.x;
                    ymin = ymax = point.y;
                    first = false;
                } else {
                    xmin = std::min(xmin, point.x);
                    xmax = std::max(xmax, point.x);
                    ymin = std::min(ymin, point.y);
                    ymax = std::max(ymax, point.y);
                }
                // Steps of almost no length, as along a side collapsed to a point, have no
                // direction worth testing. A NaN distance fails the comparison too and is left
                // out.
                if (b > 0 && std::hypot(point.x - px, point.y - py) > 1e-6)
                    segments.push_back({px, py, point.x, point.y, r});
                px = point.x;
                py = point.y;
            }
        }
        if (AnySegmentsCross(std::move(segments), xmax - xmin >= ymax - ymin)) return true;
    }
    return false;
}

void ShadingPatch::EqualizeSamples(int32_t extra_u, int32_t extra_v) {
    GrowSamples(m_u_samples, m_u_samples.size() + static_cast<size_t>(std::max(extra_u, 0)));
    GrowSamples(m_v_samples, m_v_samples.size() + static_cast<size_t>(std::max(extra_v, 0)));
}

// The centre is taken on the surface itself, not as the mean of the corners, which may lie
// elsewhere on a curved cell.
void ShadingPatch::CellCentre(const PatchCell& cell, double& x, double& y) const {
    double u, v;
    CentreParameters(cell, u, v);
    MeshVertex centre;
    Eval(centre, u, v, m_component_count, false, true);
    x = centre.x;
    y = centre.y;
}

// Works in rounds until no pair overlaps, no part is large enough to go on, or the cell limit is
// reached. The flag is an output parameter and not a result, so that the caller still learns of
// finished splits when an exception ends the work.
void ShadingPatch::SplitOverlappingCells(bool& split, double thin) {
    split = false;
    std::vector<size_t> work, next;
    double box[4] = {0, 0, 0, 0}; // xmin, xmax, ymin, ymax
    const auto take = [&](std::vector<size_t>& list, double (&b)[4], size_t index) {
        for (int32_t corner : m_cells[index].c) {
            const MeshVertex& p = m_vertices[corner];
            if (list.empty()) {
                b[0] = b[1] = p.x;
                b[2] = b[3] = p.y;
            }
            b[0] = std::min(b[0], p.x);
            b[1] = std::max(b[1], p.x);
            b[2] = std::min(b[2], p.y);
            b[3] = std::max(b[3], p.y);
        }
        list.push_back(index);
    };
    for (size_t i = 0; i < m_cells.size(); ++i)
        if (IsCellVisible(m_cells[i])) take(work, box, i);

    CellBucketGrid grid;
    std::vector<uint32_t> neighbours;
    std::vector<char> marked;
    std::vector<size_t> parts;
    for (bool first_round = true; !work.empty(); first_round = false) {
        const size_t n = work.size();
        grid.Init(box[0], box[1], box[2], box[3], n);
        std::vector<char> entered(n, 0);
        for (size_t k = 0; k < n; ++k) {
            const PatchCell& cell = m_cells[work[k]];
            // Later rounds need no such test, because thin parts are never put on their list.
            if (first_round && IsCellThin(cell, thin)) continue;
            double corners[4][2];
            for (int c = 0; c < 4; ++c) {
                corners[c][0] = m_vertices[cell.c[c]].x;
                corners[c][1] = m_vertices[cell.c[c]].y;
            }
            double cx, cy;
            CellCentre(cell, cx, cy);
            grid.AddQuad(corners, cx, cy, static_cast<uint32_t>(k));
            entered[k] = 1;
        }
        marked.assign(m_cells.size(), 0);
        bool any_marked = false;
        for (size_t k = 0; k < n; ++k) {
            if (!entered[k]) continue;
            const PatchCell& c = m_cells[work[k]];
            grid.GetNeighbours(static_cast<uint32_t>(k), neighbours);
            bool conflict = false;
            for (uint32_t j : neighbours) {
                if (work[j] == work[k]) continue;
                const PatchCell& other = m_cells[work[j]];
                // Each pair is judged once, from its earlier cell. CellsConflict answers false for
                // a pair that overlaps, hence the negation; both cells are then marked, and a cell
                // met in several pairs is still split once.
                if (After(other.u, other.v, c.u, c.v) && !CellsConflict(c, other)) {
                    marked[work[j]] = 1;
                    conflict = true;
                }
            }
            if (conflict) marked[work[k]] = 1;
            any_marked = any_marked || conflict;
        }
        if (!any_marked) return;

        next.clear();
        double next_box[4] = {0, 0, 0, 0};
        // Fixed before the loop, so that parts added during this round wait for the next one.
        const size_t count = marked.size();
        for (size_t index = 0; index < count; ++index) {
            if (!marked[index]) continue;
            // Past the cell limit the overlaps left stay as they are.
            if (m_cells.size() + 4 > m_cell_limit) return;
            SplitCell(index, parts);
            split = true;
            for (size_t part : parts)
                if (!IsCellThin(m_cells[part], thin)) take(next, next_box, part);
        }
        work.swap(next);
        std::copy_n(next_box, 4, box);
    }
}

// True means that the pair can stay as it is: either the order of the vertices settles it, or some
// side's normal separates the two outlines. False only says that no such axis was found, which for
// a cell that is not convex may cost a needless split.
bool ShadingPatch::CellsConflict(const PatchCell& a, const PatchCell& b) const {
    if (VertexAfter(b.c[0], a.c[2])) return true;
    double axes[8][2];
    const PatchCell* cells[2] = {&a, &b};
    for (int n = 0; n < 2; ++n) {
        for (int k = 0; k < 4; ++k) {
            const MeshVertex& p = m_vertices[cells[n]->c[k]];
            const MeshVertex& q = m_vertices[cells[n]->c[(k + 1) % 4]];
            const double dx = q.x - p.x, dy = q.y - p.y;
            const double length = std::hypot(dx, dy);
            axes[n * 4 + k][0] = length > 0 ? dy / length : 0;
            axes[n * 4 + k][1] = length > 0 ? -dx / length : 0;
        }
    }
    for (const auto& axis : axes) {
        double range[2][2];
        for (int n = 0; n < 2; ++n) {
            for (int k = 0; k < 4; ++k) {
                const MeshVertex& p = m_vertices[cells[n]->c[k]];
                const double d = p.x * axis[0] + p.y * axis[1];
                range[n][0] = k == 0 ? d : std::min(range[n][0], d);
                range[n][1] = k == 0 ? d : std::max(range[n][1], d);
            }
        }
        const double pa = range[0][0], Pa = range[0][1], pb = range[1][0], Pb = range[1][1];
        // Neighbours that share an edge may overlap slightly, so a fiftieth of the joint extent is
        // forgiven. With ranges 0 to 10 and 9.7 to 20 the margin is 0.4, and 10 <= 10.1 separates
        // them.
        const double margin = (std::max(Pa, Pb) - std::min(pa, pb)) / 50;
        // A range strictly inside the other never separates, however near the end it lies: 0.05 to
        // 0.15 within 0 to 10 would otherwise pass by the margin of 0.2.
        const bool nested = (pa > pb && Pa < Pb) || (pb > pa && Pb < Pa);
        if (!nested && (Pa <= pb + margin || Pb <= pa + margin)) return true;
    }
    return false;
}

// Measures in the coordinates of DevicePoint, whereas the overlap tests use the vertices' own x
// and y. A cell is thin when two sides are shorter than the tolerance, or when the corners off its
// longest side lie within the tolerance of that side's line.
bool ShadingPatch::IsCellThin(const PatchCell& cell, double tolerance) const {
    double p[4][2];
    for (int k = 0; k < 4; ++k) {
        DevicePoint(cell.c[k], p[k][0], p[k][1]);
        // Such a cell could be split without end.
        if (!std::isfinite(p[k][0]) || !std::isfinite(p[k][1])) return true;
    }
    const double tol2 = tolerance * tolerance;
    double length2[4];
    int short_sides = 0, longest = 0;
    for (int k = 0; k < 4; ++k) {
        const double dx = p[(k + 1) % 4][0] - p[k][0], dy = p[(k + 1) % 4][1] - p[k][1];
        length2[k] = dx * dx + dy * dy;
        if (length2[k] < tol2) ++short_sides;
        if (length2[k] > length2[longest]) longest = k;
    }
    if (short_sides >= 2) return true;
    const double* a = p[longest];
    const double* b = p[(longest + 1) % 4];
    for (int k : {(longest + 2) % 4, (longest + 3) % 4}) {
        double d2;
        // Here all sides have length zero, which passes the count above only when tol2 is 0; the
        // distance to a point then avoids dividing by zero.
        if (length2[longest] == 0) {
            d2 = (p[k][0] - a[0]) * (p[k][0] - a[0]) + (p[k][1] - a[1]) * (p[k][1] - a[1]);
        } else {
            // The cross product over the side's length is the distance to its line. For a side
            // from (0, 0) to (10, 0) and a corner (6, 0.4), c is 4 and d2 is 16 / 100 = 0.16,
            // within a tolerance of 0.5.
            const double c = (b[0] - a[0]) * (p[k][1] - a[1]) - (b[1] - a[1]) * (p[k][0] - a[0]);
            d2 = c * c / length2[longest];
        }
        if (d2 > tol2) return false;
    }
    return true;
}

} // namespace plx::PDF::Shd
