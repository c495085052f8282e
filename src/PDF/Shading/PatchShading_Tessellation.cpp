/*
 * Brings the patches up to date with a request and hands out one triangle mesh per visible patch.
 * GetGouraudMeshes compares the request with the stored one, parses when no finished result
 * exists, and passes the differences to UpdatePatches. That walks the patches in order under a
 * shared cell budget, has subdPatchEdges choose the u and v samples where cells must be built,
 * then resolves folds and builds triangles. The three methods nest while each takes the same lock,
 * which works only because the mutex is recursive.
 */
#include "PDF/Shading/PatchShading.h"

#include <algorithm>
#include <cmath>
#include <queue>
#include <utility>

#include "Common/AlmostEqual.h"
#include "Common/Exception.h"

namespace plx::PDF::Shd {

namespace {

// Thin cells left after fold resolution are below one device unit.
constexpr double kThinTolerance = 1.0;

// The four boundary curves: their ends in (u, v), whether they fill the u samples, and
// whether they start from [0, 1] (else from the intervals of the samples so far).
struct Curve {
    double from_u, from_v, to_u, to_v;
    bool u_samples;
    bool fresh;
};
// Order matters: the first curve of each direction seeds the sample set and the opposite curve
// refines it. If v = 0 is split at 0.5, the curve on v = 1 starts from [0, 0.5] and [0.5, 1], so
// one set of u samples serves both sides.
constexpr Curve kCurves[4] = {{0, 0, 1, 0, true, true},
                              {0, 1, 1, 1, true, false},
                              {0, 0, 0, 1, false, true},
                              {1, 0, 1, 1, false, false}};

} // namespace

void PatchShading::GetGouraudMeshes(std::vector<GouraudMesh>& out,
                                    const Common::Matrix2D& device, const Rect& clip,
                                    double tolerance, bool fold) {
    std::lock_guard guard(m_lock);
    // The differences must be taken before the members are overwritten below, and the members must
    // be stored before UpdatePatches, which reads the matrix, clip, tolerance and fold flag from
    // them.
    const bool tolerance_changed = tolerance != m_tolerance;
    const bool scale_changed = device.m_a != m_matrix.m_a || device.m_d != m_matrix.m_d;
    const bool other_changed = device.m_b != m_matrix.m_b || device.m_c != m_matrix.m_c ||
                               device.m_h != m_matrix.m_h || device.m_v != m_matrix.m_v;
    const bool clip_changed = !m_clip.Equals(clip);
    const bool fold_changed = fold != m_fold;
    m_matrix = device;
    m_clip = clip;
    m_tolerance = tolerance;
    m_fold = fold;
    if (!m_tessellated) {
        Parse();
        // Everything is built afresh after a parse, whatever the last request stored: a
        // request that failed part way must not leave the next one with nothing to do.
        UpdatePatches(true, true, true, true, true);
    } else if (tolerance_changed || scale_changed || other_changed || clip_changed ||
               fold_changed) {
        // Cleared until the update succeeds, so that a failure starts the next request over.
        m_tessellated = false;
        UpdatePatches(tolerance_changed, scale_changed, other_changed, clip_changed,
                      fold_changed);
    }
    m_tessellated = true;
    // Touched only once everything that parses or tessellates has succeeded, so an exception from
    // those steps leaves the caller's list as it was.
    out.clear();
    for (const auto& patch : m_patches)
        if (patch->m_visible) out.push_back(patch->GetMesh());
}

void PatchShading::UpdatePatches(bool tolerance_changed, bool scale_changed, bool other_changed,
                                 bool clip_changed, bool fold_changed) {
    std::lock_guard guard(m_lock);
    const bool full = tolerance_changed || scale_changed || fold_changed;
    if (!full && !other_changed && !clip_changed) return;
    size_t budget = kMaxMeshCells;
    for (const auto& owned : m_patches) {
        ShadingPatch& patch = *owned;
        patch.m_matrix = m_matrix;
        patch.m_clip = m_clip;
        patch.m_color_tolerance = m_color_tolerance;
        // The limit is what remains of the shared budget, at most kMaxCells, and never below 1, so
        // even a patch reached after the budget is spent can be drawn as one cell.
        patch.m_cell_limit = std::max<size_t>(1, std::min(ShadingPatch::kMaxCells, budget));
        // With the budget nearly spent a patch gets one cell.
        const bool starved = budget < ShadingPatch::kMaxCells;
        bool small = false;
        if (!patch.IsVisible(small)) {
            patch.m_visible = false;
            if (full) patch.ResetTessellation();
            // Cells kept by a hidden patch still count against the budget. The min stops the
            // unsigned subtraction from wrapping below zero.
            budget -= std::min(budget, patch.m_cells.size());
            continue;
        }
        patch.m_visible = true;
        // A patch whose cells have not all met the clip yet has not had its folds resolved.
        bool resolve = true;
        // A change of translation, skew or clip alone reuses existing cells; a patch without any,
        // such as one hidden until now, gets them here. Marking it incomplete makes the test below
        // resolve its folds, while a patch already complete goes straight to its triangles.
        if (full || patch.m_cells.empty()) {
            subdPatchEdges(patch, small || starved);
            patch.BuildCells(true);
            if (!full) patch.m_complete = false;
        }
        if (!full) resolve = !patch.m_complete;
        patch.m_complete = true;
        if (m_fold && resolve) patch.ResolveFolds(kThinTolerance);
        patch.BuildTriangles();
        budget -= std::min(budget, patch.m_cells.size());
    }
}

void PatchShading::subdPatchEdges(ShadingPatch& patch, bool small) {
    std::lock_guard guard(m_lock);
    patch.ResetTessellation();
    if (small) {
        patch.m_u_samples = {0, 1};
        patch.m_v_samples = {0, 1};
        return;
    }
    // Corner colours of an Indexed shading were already looked up in the palette when the patches
    // were read, so they are converted to RGB from the base space.
    ColorSpace cs = m_base_cs;
    if (cs.GetType() == ColorSpace::e_indexed) cs = cs.GetBaseColorSpace();
    const int32_t n = m_component_count;
    MeshVertex a, b;
    ColorValue rgb_a, rgb_b;
    for (const Curve& curve : kCurves) {
        std::set<double>& samples = curve.u_samples ? patch.m_u_samples : patch.m_v_samples;
        using Interval = std::pair<double, std::pair<double, double>>; // length, ends
        // Pairs compare by length first, so the longest interval is examined first. If the sample
        // bound or the limit for short curves ends the splitting early, the samples are still
        // spread over the curve.
        std::priority_queue<Interval> heap;
        if (curve.fresh) {
            samples.insert(0);
            samples.insert(1);
            heap.push({1, {0, 1}});
        } else {
            for (auto it = samples.begin(); std::next(it) != samples.end(); ++it)
                heap.push({*std::next(it) - *it, {*it, *std::next(it)}});
        }
        const auto point_at = [&](double t, double& u, double& v) {
            u = curve.from_u + t * (curve.to_u - curve.from_u);
            v = curve.from_v + t * (curve.to_v - curve.from_v);
        };
        patch.Eval(a, curve.from_u, curve.from_v, n, true, true);
        patch.Eval(b, curve.to_u, curve.to_v, n, true, true);
        double ax = a.x, ay = a.y, bx = b.x, by = b.y;
        patch.m_matrix.Mult(ax, ay);
        patch.m_matrix.Mult(bx, by);
        // A closed or nearly closed curve can have both ends in one pixel: (10.2, 5.7) and (10.9,
        // 5.1) both truncate to (10, 5).
        const bool is_short = std::trunc(ax) == std::trunc(bx) && std::trunc(ay) == std::trunc(by);
        double limit = 0;
        if (is_short) {
            double xmin, ymin, xmax, ymax;
            patch.GetBBox(xmin, ymin, xmax, ymax);
            const double extent = curve.u_samples ? xmax - xmin : ymax - ymin;
            // With an extent of 10 and a tolerance of 0.5 the limit is 20: splitting goes on while
            // there are at most 20 intervals, and the 21st ends the curve.
            limit = std::floor(extent / m_tolerance);
        }
        while (!heap.empty()) {
            const auto [t0, t1] = heap.top().second;
            heap.pop();
            double u0, v0, u1, v1;
            point_at(t0, u0, v0);
            point_at(t1, u1, v1);
            patch.Eval(a, u0, v0, n, true, true);
            patch.Eval(b, u1, v1, n, true, true);
            bool split = false;
            if (is_short) {
                if (!(limit >= static_cast<double>(samples.size() - 1))) break;
                cs.Convert2RGB(a.color, rgb_a);
                cs.Convert2RGB(b.color, rgb_b);
                for (int i = 0; i < 3 && !split; ++i) {
                    PLX_VERIFY_AS(rgb_a[i] >= 0 && rgb_a[i] <= 1 && rgb_b[i] >= 0 && rgb_b[i] <= 1,
                                  "str_color.c[i]>=0 && str_color.c[i]<=1 && end_color.c[i]>=0 "
                                  "&& end_color.c[i]<=1",
                                  "Color value invalid");
                    // One differing channel is enough. At a tolerance of 1/128, about 0.0078,
                    // values of 0.50 and 0.51 split the interval.
                    split = std::fabs(rgb_a[i] - rgb_b[i]) > m_color_tolerance;
                }
            } else {
                double deviation, distortion;
                patch.evalEdgeDistortion(deviation, distortion, a, b, u0, v0, u1, v1);
                split = distortion >= m_tolerance || deviation >= 0.5;
            }
            // Samples stop at the patch's bound, like intervals too narrow to halve.
            if (!split || Common::AlmostEqual(t0, t1) ||
                samples.size() >= ShadingPatch::kMaxSamples)
                continue;
            // Both halves go back to be tested on their own: [0, 1] becomes [0, 0.5] and [0.5, 1].
            // An interval that needs no split is not pushed again, which is how the heap drains.
            const double m = (t0 + t1) * 0.5;
            heap.push({m - t0, {t0, m}});
            heap.push({t1 - m, {m, t1}});
            samples.insert(m);
        }
    }
}

} // namespace plx::PDF::Shd
