/*
 * Combines, inverts, tests and takes apart 2-D affine maps. Products go through the six-value
 * Concat, which operator* runs on a copy. Decompose turns non-finite input away, then
 * DecomposeCore lifts the matrix to 4x4 for DecomposeAffine and brings the quaternions and scale
 * factors it returns back to 2-D. Decompose afterwards moves signs into the scale and clears
 * rounding residue; the success flag is settled before that tidying.
 */
#include "Common/Matrix2D.h"

#include <cmath>
#include <initializer_list>

#include "Common/AffineDecomposition.h"
#include "Common/AlmostEqual.h"

namespace plx::Common {

namespace {

constexpr double kRecomposeTolerance = 1e-8;
constexpr double kMinScale = 1e-8;
constexpr double kRotationSnap = 1e-10;

// The 2-D rotation of a quaternion turning about z.
Matrix2D RotationOf(const Quat& q) {
    // This is the upper-left 2x2 block of the quaternion's 3-D rotation. With z = w = sqrt(0.5) it
    // is [0 1 -1 0], a quarter turn taking (1, 0) to (0, 1); with x = 1 and the rest 0 it is the
    // reflection [1 0 0 -1], which Decompose later folds away.
    return Matrix2D(1 - 2 * (q.y * q.y + q.z * q.z), 2 * (q.x * q.y + q.z * q.w),
                    2 * (q.x * q.y - q.z * q.w), 1 - 2 * (q.x * q.x + q.z * q.z), 0, 0);
}

bool CloseTo(const Matrix2D& m, const Matrix2D& n) {
    // The tolerance is absolute, whatever the size of the elements, and a NaN in either matrix
    // fails the comparison.
    return std::fabs(m.m_a - n.m_a) < kRecomposeTolerance &&
           std::fabs(m.m_b - n.m_b) < kRecomposeTolerance &&
           std::fabs(m.m_c - n.m_c) < kRecomposeTolerance &&
           std::fabs(m.m_d - n.m_d) < kRecomposeTolerance &&
           std::fabs(m.m_h - n.m_h) < kRecomposeTolerance &&
           std::fabs(m.m_v - n.m_v) < kRecomposeTolerance;
}

// The decomposition proper; the caller tidies the parts afterwards.
bool DecomposeCore(const Matrix2D& m, Matrix2D& scale, Matrix2D& stretch, Matrix2D& rotation,
                   Matrix2D& translation) {
    // Laid out for column vectors, so b and c change places against the order of the constructor;
    // z passes through unchanged.
    const HMatrix homogeneous = {
        {m.m_a, m.m_c, 0, m.m_h}, {m.m_b, m.m_d, 0, m.m_v}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    const AffineParts parts = DecomposeAffine(homogeneous);
    translation = Matrix2D(1, 0, 0, 1, m.m_h, m.m_v);
    const Matrix2D stretch_turn = RotationOf(parts.u);
    rotation = RotationOf(parts.q) * stretch_turn;
    // The transpose of a rotation is its inverse: the stretch turns into the axes of the scale,
    // and the same turn, already multiplied into the rotation, turns back out.
    stretch =
        Matrix2D(stretch_turn.m_a, stretch_turn.m_c, stretch_turn.m_b, stretch_turn.m_d, 0, 0);
    if (parts.k.w == 0) {
        scale = Matrix2D();
        return false;
    }
    scale = Matrix2D(parts.f * parts.k.x / parts.k.w, 0, 0, parts.f * parts.k.y / parts.k.w, 0, 0);
    // Written as negated comparisons so that a NaN scale is refused along with one that is too
    // small.
    if (!(std::fabs(scale.m_a) >= kMinScale) || !(std::fabs(scale.m_d) >= kMinScale)) return false;
    return CloseTo(translation * rotation * scale * stretch, m);
}

} // namespace

void Matrix2D::Set(double a, double b, double c, double d, double h, double v) {
    m_a = a;
    m_b = b;
    m_c = c;
    m_d = d;
    m_h = h;
    m_v = v;
}

void Matrix2D::Concat(double a, double b, double c, double d, double h, double v) {
    // All six results are computed before Set, since each needs the old elements. A translation by
    // (10, 0) concatenated with a scale of 2 gives [2 0 0 2 10 0]: (1, 0) is scaled first and
    // lands on (12, 0).
    const double na = m_a * a + m_c * b;
    const double nb = m_b * a + m_d * b;
    const double nc = m_a * c + m_c * d;
    const double nd = m_b * c + m_d * d;
    const double nh = m_a * h + m_c * v + m_h;
    const double nv = m_b * h + m_d * v + m_v;
    Set(na, nb, nc, nd, nh, nv);
}

Matrix2D Matrix2D::operator*(const Matrix2D& other) const {
    Matrix2D result = *this;
    result.Concat(other);
    return result;
}

Matrix2D Matrix2D::Inverse() const {
    const double det = m_a * m_d - m_b * m_c;
    if (det == 0) return Matrix2D();
    // For [2 0 0 4 6 8] the determinant is 8 and the inverse [0.5 0 0 0.25 -3 -2].
    return Matrix2D(m_d / det, -m_b / det, -m_c / det, m_a / det, (m_v * m_c - m_h * m_d) / det,
                    (m_h * m_b - m_v * m_a) / det);
}

bool Matrix2D::IsIdentity() const {
    return AlmostEqual(m_a, 1) && AlmostEqual(m_b, 0) && AlmostEqual(m_c, 0) &&
           AlmostEqual(m_d, 1) && AlmostEqual(m_h, 0) && AlmostEqual(m_v, 0);
}

bool Matrix2D::IsFinite() const {
    return std::isfinite(m_a) && std::isfinite(m_b) && std::isfinite(m_c) && std::isfinite(m_d) &&
           std::isfinite(m_h) && std::isfinite(m_v);
}

bool Matrix2D::IsZero() const {
    return AlmostEqual(m_a, 0) && AlmostEqual(m_b, 0) && AlmostEqual(m_c, 0) &&
           AlmostEqual(m_d, 0) && AlmostEqual(m_h, 0) && AlmostEqual(m_v, 0);
}

void Matrix2D::Mult(double& x, double& y) const {
    // Kept aside because the new y still needs the old x.
    const double nx = m_a * x + m_c * y + m_h;
    y = m_b * x + m_d * y + m_v;
    x = nx;
}

bool Matrix2D::Decompose(Matrix2D& scale, Matrix2D& stretch_rotation, Matrix2D& rotation,
                         Matrix2D& translation) const {
    if (!IsFinite()) {
        scale = stretch_rotation = rotation = Matrix2D();
        translation = Matrix2D(1, 0, 0, 1, m_h, m_v);
        return false;
    }
    const bool result = DecomposeCore(*this, scale, stretch_rotation, rotation, translation);

    // Fold reflections that the rotation carries into the scale.
    if (rotation.m_b == 0 && rotation.m_c == 0) {
        // The scale is diagonal here, so a sign moves across exactly: rotation [-1 0 0 1] with a
        // horizontal scale of 3 becomes the identity and -3.
        if (rotation.m_a == -1) {
            rotation.m_a = 1;
            scale.m_a = -scale.m_a;
            scale.m_b = -scale.m_b;
        }
        if (rotation.m_d == -1) {
            rotation.m_d = 1;
            scale.m_c = -scale.m_c;
            scale.m_d = -scale.m_d;
        }
    }
    if (scale.m_a == 0 && scale.m_d == 0) return false;
    // After this, stretch_rotation * scale equals what scale * stretch_rotation was before. With
    // scales 2 and 4, an m_b of 0.5 becomes 4 * 0.5 / 2 = 1.
    stretch_rotation.m_b = scale.m_d * stretch_rotation.m_b / scale.m_a;
    stretch_rotation.m_c = scale.m_a * stretch_rotation.m_c / scale.m_d;
    if (stretch_rotation.m_b == 0 && stretch_rotation.m_c == 0) {
        if (stretch_rotation.m_a == -1) {
            stretch_rotation.m_a = 1;
            scale.m_a = -scale.m_a;
            scale.m_c = -scale.m_c;
        }
        if (stretch_rotation.m_d == -1) {
            stretch_rotation.m_d = 1;
            scale.m_b = -scale.m_b;
            scale.m_d = -scale.m_d;
        }
    }
    // The list holds pointers, so the rotation itself is edited. This runs after the folds above,
    // which therefore act on exact zeros only.
    for (double* element : {&rotation.m_a, &rotation.m_b, &rotation.m_c, &rotation.m_d})
        if (std::fabs(*element) <= kRotationSnap) *element = 0;
    return result;
}

} // namespace plx::Common
