#include "PDF/Annots/BezierFit.h"

#include <cmath>
#include <cstddef>

namespace plx::PDF::Annots {

namespace {

constexpr int kMaxRefinements = 4;

// A range of points still to be fitted, with the unit tangents at its two ends.
struct FitRange {
    size_t first, last;
    Vec2 left_tangent, right_tangent;
};

Vec2 Evaluate(const Vec2* ctrl, size_t degree, double u) {
    Vec2 tmp[4];
    for (size_t i = 0; i <= degree; ++i) tmp[i] = ctrl[i];
    for (size_t level = 1; level <= degree; ++level)
        for (size_t i = 0; i <= degree - level; ++i) tmp[i] = tmp[i] * (1.0 - u) + tmp[i + 1] * u;
    return tmp[0];
}

double B0(double u) {
    return (1.0 - u) * (1.0 - u) * (1.0 - u);
}
double B1(double u) {
    return 3 * u * (1.0 - u) * (1.0 - u);
}
double B2(double u) {
    return 3 * u * u * (1.0 - u);
}
double B3(double u) {
    return u * u * u;
}

class Fitter {
public:
    Fitter(std::span<const Vec2> points, double error, std::vector<CubicSegment>& out)
        : m_pts(points), m_error(error), m_out(out) {}

    void Run(FitRange whole) {
        m_work.push_back(whole);
        while (!m_work.empty()) {
            const FitRange range = m_work.back();
            m_work.pop_back();
            FitOne(range);
        }
    }

private:
    // Fits one range: appends its segment, or queues its two halves (left first).
    void FitOne(const FitRange& r) {
        const Vec2 p0 = m_pts[r.first], p3 = m_pts[r.last];
        if (r.last - r.first == 1) {
            const double dist = (p3 - p0).Length() / 3.0;
            m_out.push_back(
                {p0, p0 + r.left_tangent.ScaledTo(dist), p3 + r.right_tangent.ScaledTo(dist), p3});
            return;
        }
        if (!ChordLengthParameters(r)) {
            // Every point of the range is the same point: there is no curve to fit.
            m_out.push_back({p0, p0, p0, p0});
            return;
        }
        CubicSegment seg = Generate(r, m_u);
        size_t split = 0;
        double max_error = MaxError(r, seg, m_u, split);
        if (max_error < m_error) {
            m_out.push_back(seg);
            return;
        }
        if (max_error < m_error * m_error) {
            for (int i = 0; i < kMaxRefinements; ++i) {
                Reparameterize(r, seg);
                seg = Generate(r, m_u);
                max_error = MaxError(r, seg, m_u, split);
                if (max_error < m_error) {
                    m_out.push_back(seg);
                    return;
                }
            }
        }
        const Vec2 centre =
            (((m_pts[split - 1] - m_pts[split]) + (m_pts[split] - m_pts[split + 1])) / 2.0)
                .Normalized();
        m_work.push_back({split, r.last, -centre, r.right_tangent});
        m_work.push_back({r.first, split, r.left_tangent, centre});
    }

    // Fills m_u with the chord-length parameters of the range, from 0 to 1; false when the
    // range has no length at all.
    bool ChordLengthParameters(const FitRange& r) {
        m_u.assign(r.last - r.first + 1, 0.0);
        for (size_t i = r.first + 1; i <= r.last; ++i)
            m_u[i - r.first] = m_u[i - r.first - 1] + (m_pts[i] - m_pts[i - 1]).Length();
        const double total = m_u.back();
        if (total == 0) return false;
        for (size_t i = 1; i < m_u.size(); ++i) m_u[i] /= total;
        return true;
    }

    // The least-squares segment over the range for the parameters `u`, with its end
    // tangents fixed to those of the range.
    CubicSegment Generate(const FitRange& r, const std::vector<double>& u) const {
        const Vec2 p0 = m_pts[r.first], p3 = m_pts[r.last];
        const Vec2 tl = r.left_tangent.Normalized(), tr = r.right_tangent.Normalized();
        double c00 = 0, c01 = 0, c11 = 0, x0 = 0, x1 = 0;
        for (size_t i = r.first; i <= r.last; ++i) {
            const double t = u[i - r.first];
            const Vec2 a0 = tl * B1(t), a1 = tr * B2(t);
            const Vec2 tmp = m_pts[i] - (p0 * B0(t) + p0 * B1(t) + p3 * B2(t) + p3 * B3(t));
            c00 += a0.Dot(a0);
            c01 += a0.Dot(a1);
            c11 += a1.Dot(a1);
            x0 += a0.Dot(tmp);
            x1 += a1.Dot(tmp);
        }
        const double det = c00 * c11 - c01 * c01;
        double alpha_l = 0, alpha_r = 0;
        // Written so that a determinant that is not a number counts as singular.
        if (det >= 1e-5) {
            alpha_l = (x0 * c11 - x1 * c01) / det;
            alpha_r = (c00 * x1 - c01 * x0) / det;
        }
        const double seg_length = (p3 - p0).Length();
        const double eps = 1e-6 * seg_length;
        // The fallback also takes alphas that are not finite numbers.
        if (!(alpha_l >= eps && alpha_r >= eps && std::isfinite(alpha_l) &&
              std::isfinite(alpha_r))) {
            const double dist = seg_length / 3.0;
            return {p0, p0 + r.left_tangent.ScaledTo(dist), p3 + r.right_tangent.ScaledTo(dist),
                    p3};
        }
        return {p0, p0 + r.left_tangent.ScaledTo(alpha_l), p3 + r.right_tangent.ScaledTo(alpha_r),
                p3};
    }

    // The largest squared distance of an interior point from the segment; `split` receives
    // that point's index (the later one among equals).
    double MaxError(const FitRange& r, const CubicSegment& seg, const std::vector<double>& u,
                    size_t& split) const {
        split = (r.last - r.first + 1) / 2;
        double max_dist = 0;
        for (size_t i = r.first + 1; i < r.last; ++i) {
            const double dist =
                (Evaluate(seg.data(), 3, u[i - r.first]) - m_pts[i]).SquaredLength();
            if (dist >= max_dist) {
                max_dist = dist;
                split = i;
            }
        }
        // Distances that are not numbers compare false everywhere: split in the middle
        // rather than at an index outside the range.
        if (split <= r.first || split >= r.last) split = r.first + (r.last - r.first) / 2;
        return max_dist;
    }

    void Reparameterize(const FitRange& r, const CubicSegment& seg) {
        for (size_t i = r.first; i <= r.last; ++i)
            m_u[i - r.first] = NewtonStep(seg, m_pts[i], m_u[i - r.first]);
    }

    static double NewtonStep(const CubicSegment& q, Vec2 p, double u) {
        Vec2 q1[3], q2[2];
        for (size_t i = 0; i < 3; ++i) q1[i] = (q[i + 1] - q[i]) * 3.0;
        for (size_t i = 0; i < 2; ++i) q2[i] = (q1[i + 1] - q1[i]) * 2.0;
        const Vec2 qu = Evaluate(q.data(), 3, u);
        const Vec2 q1u = Evaluate(q1, 2, u);
        const Vec2 q2u = Evaluate(q2, 1, u);
        const double numerator = (qu - p).Dot(q1u);
        const double denominator = q1u.Dot(q1u) + (qu - p).Dot(q2u);
        if (denominator == 0) return u;
        const double next = u - numerator / denominator;
        return std::isfinite(next) ? next : u;
    }

    std::span<const Vec2> m_pts;
    double m_error;
    std::vector<CubicSegment>& m_out;
    std::vector<FitRange> m_work;
    std::vector<double> m_u;
};

} // namespace

void FitBezierCurves(std::span<const Vec2> points, double error, std::vector<CubicSegment>& out) {
    const size_t n = points.size();
    if (n < 2) return;
    const Vec2 left = (points[1] - points[0]).Normalized();
    const Vec2 right = (points[n - 2] - points[n - 1]).Normalized();
    Fitter(points, error, out).Run({0, n - 1, left, right});
}

} // namespace plx::PDF::Annots
