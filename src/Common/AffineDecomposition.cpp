/*
 * Splits the upper 3x3 of an affine matrix into rotation, stretch and sign, and takes the
 * translation from its last column. DecomposeAffine runs the steps in a fixed order:
 * PolarDecompose separates an orthogonal factor from a symmetric stretch, a negative determinant
 * moves into the sign, SpectralDecompose diagonalises the stretch, and Snuggle relabels the axes.
 * FromMatrix turns both rotation matrices into quaternions and expects determinant +1 and a padded
 * fourth row and column. No state outlives a call; the helpers hand results on through array
 * parameters.
 */
#include "Common/AffineDecomposition.h"

#include <cmath>
#include <utility>

namespace plx::Common {

namespace {

enum { X = 0, Y = 1, Z = 2, W = 3 };

constexpr int kNextAxis(int axis) {
    return (axis + 1) % 3;
}

constexpr double kSqrtHalf = 0.7071067811865476;
constexpr double kPolarTolerance = 1e-6;
// The iteration converges quadratically, in under 20 steps for any finite matrix whose
// norms do not overflow; the bound ends it on input that would never converge.
constexpr int kMaxPolarIterations = 100;
constexpr int kMaxJacobiSweeps = 20;

void SetIdentity(HMatrix m) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] = i == j ? 1.0 : 0.0;
}

// Borders a 3x3 result as a homogeneous matrix. FromMatrix adds m[W][W] to the trace and rescales
// by it, so it has to be 1.
void Pad(HMatrix m) {
    m[W][X] = m[X][W] = m[W][Y] = m[Y][W] = m[W][Z] = m[Z][W] = 0;
    m[W][W] = 1;
}

void Copy3(HMatrix to, const HMatrix from) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) to[i][j] = from[i][j];
}

void Transpose3(HMatrix to, const HMatrix from) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) to[i][j] = from[j][i];
}

// ab must be a different array from a and b, because entries are written while the inputs are
// still being read.
void Multiply3(const HMatrix a, const HMatrix b, HMatrix ab) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            ab[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
}

double Dot(const double* a, const double* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void Cross(const double* a, const double* b, double* v) {
    v[0] = a[1] * b[2] - a[2] * b[1];
    v[1] = a[2] * b[0] - a[0] * b[2];
    v[2] = a[0] * b[1] - a[1] * b[0];
}

// The cross products of the rows are the cofactors, so adj_t divided by the determinant is the
// inverse transpose. No division happens here, which lets DoRank2 use the result for singular
// matrices too.
void AdjointTranspose(const HMatrix m, HMatrix adj_t) {
    Cross(m[1], m[2], adj_t[0]);
    Cross(m[2], m[0], adj_t[1]);
    Cross(m[0], m[1], adj_t[2]);
}

// The one norm (largest column sum) when `columns`, else the infinity norm.
double Norm(const HMatrix m, bool columns) {
    double max = 0;
    for (int i = 0; i < 3; ++i) {
        const double sum = columns ? std::fabs(m[0][i]) + std::fabs(m[1][i]) + std::fabs(m[2][i])
                                   : std::fabs(m[i][0]) + std::fabs(m[i][1]) + std::fabs(m[i][2]);
        // A NaN sum fails this test and is passed over, so a matrix full of NaN has norm 0.
        if (max < sum) max = sum;
    }
    return max;
}

double NormOne(const HMatrix m) {
    return Norm(m, true);
}
double NormInf(const HMatrix m) {
    return Norm(m, false);
}

// The column holding the largest magnitude, or -1 for the zero matrix.
int FindMaxColumn(const HMatrix m) {
    double max = 0;
    int column = -1;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const double magnitude = std::fabs(m[i][j]);
            if (magnitude > max) {
                max = magnitude;
                column = j;
            }
        }
    return column;
}

// The Householder vector that zeroes all but the last component of v.
void MakeReflector(const double* v, double* u) {
    double s = std::sqrt(Dot(v, v));
    const double v2 = v[2];
    u[0] = v[0];
    u[1] = v[1];
    // Adding s with the sign of v2 avoids cancellation between two nearly equal numbers. v2 was
    // read beforehand because callers pass the same array as v and u.
    u[2] = v2 + (v2 < 0 ? -s : s);
    // Scales u to squared length 2, so that a reflection is I - u u^T with no further factor. For
    // v = (3, 0, 4), s is 5 and u is (3, 0, 9) before scaling; reflecting v then gives (0, 0, -5).
    // v must not be zero.
    s = std::sqrt(2.0 / Dot(u, u));
    u[0] *= s;
    u[1] *= s;
    u[2] *= s;
}

// Computes (I - u u^T) m, while ReflectRows computes m (I - u u^T). Both rely on the scaling done
// by MakeReflector.
void ReflectColumns(HMatrix m, const double* u) {
    for (int i = 0; i < 3; ++i) {
        const double s = u[0] * m[0][i] + u[1] * m[1][i] + u[2] * m[2][i];
        for (int j = 0; j < 3; ++j) m[j][i] -= u[j] * s;
    }
}

void ReflectRows(HMatrix m, const double* u) {
    for (int i = 0; i < 3; ++i) {
        const double s = Dot(u, m[i]);
        for (int j = 0; j < 3; ++j) m[i][j] -= u[j] * s;
    }
}

// Orthogonal factor of a matrix of rank 1 or 0.
void DoRank1(HMatrix m, HMatrix q) {
    SetIdentity(q);
    const int column = FindMaxColumn(m);
    if (column < 0) return;
    double v1[3] = {m[0][column], m[1][column], m[2][column]};
    MakeReflector(v1, v1);
    ReflectColumns(m, v1);
    double v2[3] = {m[2][0], m[2][1], m[2][2]};
    MakeReflector(v2, v2);
    ReflectRows(m, v2);
    if (m[2][2] < 0) q[2][2] = -1;
    ReflectColumns(q, v1);
    ReflectRows(q, v2);
}

// Orthogonal factor of a matrix of rank 2 or less, through its adjoint transpose.
void DoRank2(HMatrix m, const HMatrix adj_t, HMatrix q) {
    const int column = FindMaxColumn(adj_t);
    if (column < 0) {
        DoRank1(m, q);
        return;
    }
    double v1[3] = {adj_t[0][column], adj_t[1][column], adj_t[2][column]};
    MakeReflector(v1, v1);
    // For rank 2, the columns of adj_t are multiples of the one direction orthogonal to all
    // columns of m. Turning that direction onto the last axis leaves row 2 of m zero.
    ReflectColumns(m, v1);
    double v2[3];
    // The cross product of the two remaining rows spans the null space of m; reflecting it onto
    // the last axis clears column 2 as well, leaving a 2x2 block.
    Cross(m[0], m[1], v2);
    MakeReflector(v2, v2);
    ReflectRows(m, v2);
    // PolarDecompose passes one array as both m and q, so the block is read out before q is
    // written.
    const double w = m[0][0], x = m[0][1], y = m[1][0], z = m[1][1];
    double c, s;
    // A positive 2x2 determinant makes the nearest orthogonal matrix a rotation, otherwise a
    // reflection. With w = 2, z = 3 and x = y = 0, c is 5 and normalises to 1, giving the
    // identity; with w = -2 the other branch gives diag(-1, 1).
    if (w * z > x * y) {
        c = z + w;
        s = y - x;
        const double d = std::sqrt(c * c + s * s);
        c /= d;
        s /= d;
        q[0][0] = q[1][1] = c;
        q[1][0] = s;
        q[0][1] = -s;
    } else {
        c = z - w;
        s = y + x;
        const double d = std::sqrt(c * c + s * s);
        c /= d;
        s /= d;
        q[1][1] = c;
        q[0][0] = -c;
        q[0][1] = q[1][0] = s;
    }
    q[0][2] = q[2][0] = q[1][2] = q[2][1] = 0;
    q[2][2] = 1;
    // A reflection is its own inverse, so applying both again carries the planar factor back to
    // the axes of the input.
    ReflectColumns(q, v1);
    ReflectRows(q, v2);
}

// M = Q S with Q orthogonal and S symmetric positive semi-definite; returns det(Q S).
double PolarDecompose(const HMatrix m, HMatrix q, HMatrix s) {
    HMatrix mk, adj_tk, ek;
    Transpose3(mk, m);
    double m_one = NormOne(mk), m_inf = NormInf(mk);
    double det = 0;
    for (int iteration = 0; iteration < kMaxPolarIterations; ++iteration) {
        AdjointTranspose(mk, adj_tk);
        // Row 0 times its own cofactors is the determinant of the current iterate.
        det = Dot(mk[0], adj_tk[0]);
        if (det == 0) {
            DoRank2(mk, adj_tk, mk);
            break;
        }
        const double adj_one = NormOne(adj_tk), adj_inf = NormInf(adj_tk);
        // Balances the iterate against its inverse transpose by their norms, which speeds up the
        // early steps. For M = 2I, det is 8 and gamma 0.5, so g1 = 0.25 and g2 = 0.125, and each
        // diagonal entry becomes 0.25 * 2 + 0.125 * 4 = 1 in one step.
        const double gamma =
            std::sqrt(std::sqrt((adj_one * adj_inf) / (m_one * m_inf)) / std::fabs(det));
        const double g1 = gamma * 0.5;
        const double g2 = 0.5 / (gamma * det);
        Copy3(ek, mk);
        // Averages the scaled iterate with its scaled inverse transpose. An orthogonal matrix
        // equals its inverse transpose, so it is a fixed point.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) mk[i][j] = g1 * mk[i][j] + g2 * adj_tk[i][j];
        // ek now holds the old iterate minus the new one, the change that the stop test measures.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) ek[i][j] -= mk[i][j];
        const double e_one = NormOne(ek);
        m_one = NormOne(mk);
        m_inf = NormInf(mk);
        // Written so that a NaN ends the iteration too.
        if (!(e_one > m_one * kPolarTolerance)) break;
    }
    Transpose3(q, mk);
    Pad(q);
    // The loop worked on the transpose of M, so mk is Q^T and this product is S = Q^T M.
    Multiply3(mk, m, s);
    Pad(s);
    // Rounding leaves S slightly asymmetric; averaging matters because SpectralDecompose reads
    // just one entry of each off-diagonal pair.
    for (int i = 0; i < 3; ++i)
        for (int j = i; j < 3; ++j) s[i][j] = s[j][i] = 0.5 * (s[i][j] + s[j][i]);
    return det;
}

// S = U K U^T for a symmetric S, by Jacobi rotations; returns K's diagonal (w = 1).
Quat SpectralDecompose(const HMatrix s, HMatrix u) {
    static constexpr int kNext[] = {Y, Z, X};
    SetIdentity(u);
    double diag[3] = {s[X][X], s[Y][Y], s[Z][Z]};
    double off[3] = {s[Y][Z], s[Z][X], s[X][Y]}; // indexed by the omitted axis
    for (int sweep = kMaxJacobiSweeps; sweep > 0; --sweep) {
        const double sum = std::fabs(off[X]) + std::fabs(off[Y]) + std::fabs(off[Z]);
        if (sum == 0) break;
        for (int i = Z; i >= X; --i) {
            const int p = kNext[i];
            const int q = kNext[p];
            const double abs_off = std::fabs(off[i]);
            const double g = 100.0 * abs_off;
            // Skips entries already zero, and NaN too, so non-finite input just uses up the
            // sweeps.
            if (!(abs_off > 0)) continue;
            const double h = diag[q] - diag[p];
            const double abs_h = std::fabs(h);
            double t;
            // When the off-diagonal entry is too small to register beside h, off / h is accurate
            // enough and avoids squaring a huge theta.
            if (abs_h + g == abs_h) {
                t = off[i] / h;
            } else {
                const double theta = 0.5 * h / off[i];
                // Takes the smaller root for the tangent, which keeps the rotation within 45
                // degrees. For equal diagonals of 2 and an off-diagonal of 1, theta is 0 and t is
                // 1, so the diagonals become 1 and 3.
                t = 1.0 / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                if (theta < 0) t = -t;
            }
            const double c = 1.0 / std::sqrt(t * t + 1.0);
            const double sn = t * c;
            const double tau = sn / (c + 1.0);
            const double ta = t * off[i];
            off[i] = 0;
            diag[p] -= ta;
            diag[q] += ta;
            // off[q] is overwritten first, but the update of off[p] needs its old value.
            const double off_q = off[q];
            off[q] -= sn * (off[p] + tau * off[q]);
            off[p] += sn * (off_q - tau * off[p]);
            // Applies the same rotation to columns p and q of u. As a product of rotations, u
            // keeps determinant +1.
            for (int j = Z; j >= X; --j) {
                const double a = u[j][p], b = u[j][q];
                u[j][p] -= sn * (b + tau * a);
                u[j][q] += sn * (a - tau * b);
            }
        }
    }
    return Quat{diag[X], diag[Y], diag[Z], 1.0};
}

Quat Conjugate(Quat q) {
    return Quat{-q.x, -q.y, -q.z, q.w};
}

Quat Multiply(const Quat& l, const Quat& r) {
    return Quat{l.w * r.x + l.x * r.w + l.y * r.z - l.z * r.y,
                l.w * r.y + l.y * r.w + l.z * r.x - l.x * r.z,
                l.w * r.z + l.z * r.w + l.x * r.y - l.y * r.x,
                l.w * r.w - l.x * r.x - l.y * r.y - l.z * r.z};
}

// The unit quaternion of a rotation matrix; picks the largest component first so that no
// division comes near zero.
Quat FromMatrix(const HMatrix m) {
    Quat q;
    const double trace = m[X][X] + m[Y][Y] + m[Z][Z];
    // Here 4w^2 is trace + 1, so w is at least one half. Otherwise w^2 is below a quarter and the
    // largest diagonal entry marks a component of at least one half. A half turn about X has trace
    // -1 and gives s = 2, x = 1.
    if (trace >= 0) {
        double s = std::sqrt(trace + m[W][W]);
        q.w = s * 0.5;
        s = 0.5 / s;
        q.x = (m[Z][Y] - m[Y][Z]) * s;
        q.y = (m[X][Z] - m[Z][X]) * s;
        q.z = (m[Y][X] - m[X][Y]) * s;
    } else {
        int h = X;
        if (m[Y][Y] > m[X][X]) h = Y;
        if (m[Z][Z] > m[h][h]) h = Z;
        double* slot[3] = {&q.x, &q.y, &q.z};
        // j and k follow h cyclically, which keeps the sign of the difference used for w correct.
        const int i = h, j = kNextAxis(h), k = kNextAxis(j);
        double s = std::sqrt((m[i][i] - (m[j][j] + m[k][k])) + m[W][W]);
        *slot[i] = s * 0.5;
        s = 0.5 / s;
        *slot[j] = (m[i][j] + m[j][i]) * s;
        *slot[k] = (m[k][i] + m[i][k]) * s;
        q.w = (m[k][j] - m[j][k]) * s;
    }
    if (m[W][W] != 1.0) {
        const double scale = 1 / std::sqrt(m[W][W]);
        q = Quat{q.x * scale, q.y * scale, q.z * scale, q.w * scale};
    }
    return q;
}

// Among the axis permutations and sign changes that leave the stretch factors k equivalent
// (free turns in the plane of equal factors), finds p such that q p is closest to the
// identity, and permutes k to go with q p instead of q.
Quat Snuggle(Quat q, Quat& k) {
    double ka[4] = {k.x, k.y, k.z, 0};
    const auto swap_axes = [&ka](int i, int j) { std::swap(ka[i], ka[j]); };
    const auto cycle = [&ka](bool forward) {
        if (forward) {
            const double t = ka[0];
            ka[0] = ka[1];
            ka[1] = ka[2];
            ka[2] = t;
        } else {
            const double t = ka[2];
            ka[2] = ka[1];
            ka[1] = ka[0];
            ka[0] = t;
        }
    };
    const auto signed_value = [](bool negative, double v) { return negative ? -v : v; };

    // Finds the axis whose factor differs from the other two: W means all three are equal, -1 that
    // all are distinct. The comparison is exact, so nearly equal factors count as distinct.
    int turn = -1;
    if (ka[X] == ka[Y]) {
        turn = ka[X] == ka[Z] ? W : Z;
    } else if (ka[X] == ka[Z]) {
        turn = Y;
    } else if (ka[Y] == ka[Z]) {
        turn = X;
    }

    Quat p;
    if (turn >= 0) {
        static constexpr Quat kXtoZ{0, kSqrtHalf, 0, kSqrtHalf};
        static constexpr Quat kYtoZ{kSqrtHalf, 0, 0, kSqrtHalf};
        static constexpr Quat kPPMM{0.5, 0.5, -0.5, -0.5};
        static constexpr Quat kPPPP{0.5, 0.5, 0.5, 0.5};
        static constexpr Quat kMPMM{-0.5, 0.5, -0.5, -0.5};
        static constexpr Quat kPPPM{0.5, 0.5, 0.5, -0.5};
        static constexpr Quat k0001{0, 0, 0, 1};
        static constexpr Quat k1000{1, 0, 0, 0};
        Quat to_z;
        // Moves the odd factor to Z, so the free turn is about Z in the code below.
        switch (turn) {
        case X:
            to_z = kXtoZ;
            q = Multiply(q, to_z);
            swap_axes(X, Z);
            break;
        case Y:
            to_z = kYtoZ;
            q = Multiply(q, to_z);
            swap_axes(Y, Z);
            break;
        case Z:
            to_z = k0001;
            break;
        default:
            return Conjugate(q); // all factors equal: any rotation will do
        }
        q = Conjugate(q);
        // These are half the entries of the Z row of q's rotation matrix; the largest magnitude
        // tells which axis lies closest to Z.
        double mag[3] = {q.z * q.z + q.w * q.w - 0.5, q.x * q.z - q.y * q.w, q.y * q.z + q.x * q.w};
        bool neg[3];
        for (int i = 0; i < 3; ++i) {
            neg[i] = mag[i] < 0;
            if (neg[i]) mag[i] = -mag[i];
        }
        int win;
        if (mag[0] > mag[1])
            win = mag[0] > mag[2] ? 0 : 2;
        else
            win = mag[1] > mag[2] ? 1 : 2;
        switch (win) {
        case 0:
            p = neg[0] ? k1000 : k0001;
            break;
        case 1:
            p = neg[1] ? kPPMM : kPPPP;
            cycle(false);
            break;
        default:
            p = neg[2] ? kMPMM : kPPPM;
            cycle(true);
            break;
        }
        const Quat qp = Multiply(q, p);
        // t is the length of the (z, w) part of qp. Half a unit row has an entry of at least 0.28,
        // so t stays well above zero. The next line cancels the remaining turn about Z.
        const double t = std::sqrt(mag[win] + 0.5);
        p = Multiply(p, Quat{0, 0, -qp.z / t, qp.w / t});
        // q was conjugated above, so p is conjugated back and the move to Z is put in front.
        p = Multiply(to_z, Conjugate(p));
    } else {
        double qa[4] = {q.x, q.y, q.z, q.w};
        double pa[4] = {0, 0, 0, 0};
        bool neg[4];
        bool parity = false;
        for (int i = 0; i < 4; ++i) {
            neg[i] = qa[i] < 0;
            if (neg[i]) qa[i] = -qa[i];
            parity ^= neg[i];
        }
        // The indices of the two largest components.
        int lo = qa[0] > qa[1] ? 0 : 1;
        // Each pair yields its larger member, and index ^ 1 names the other one. The tests below
        // leave hi at the largest component and lo at the second largest.
        int hi = qa[2] > qa[3] ? 2 : 3;
        if (qa[lo] > qa[hi]) {
            if (qa[lo ^ 1] > qa[hi]) {
                hi = lo;
                lo ^= 1;
            } else {
                std::swap(hi, lo);
            }
        } else if (qa[hi ^ 1] > qa[lo]) {
            lo = hi ^ 1;
        }
        // These are the dot products of |q| with the three kinds of axis-permuting rotation: four
        // halves, two square roots of one half, or a single 1. The largest marks the nearest one.
        // For the identity they are 0.5, 0.707 and 1, so nothing is permuted.
        const double all = (qa[0] + qa[1] + qa[2] + qa[3]) * 0.5;
        const double two = (qa[hi] + qa[lo]) * kSqrtHalf;
        const double big = qa[hi];
        if (all > two) {
            if (all > big) {
                for (int i = 0; i < 4; ++i) pa[i] = signed_value(neg[i], 0.5);
                // A third of a turn about a space diagonal cycles the axes, and the parity of the
                // signs gives the direction.
                cycle(parity);
            } else {
                pa[hi] = signed_value(neg[hi], 1.0);
            }
        } else if (two > big) {
            pa[hi] = signed_value(neg[hi], kSqrtHalf);
            pa[lo] = signed_value(neg[lo], kSqrtHalf);
            if (lo > hi) std::swap(hi, lo);
            // With w involved this is a quarter turn about axis lo, which exchanges the other two
            // axes: lo = X gives Y and Z. Without w, it is a half turn that exchanges lo and hi
            // themselves.
            if (hi == W) {
                static constexpr int kPartner[] = {1, 2, 0};
                hi = kPartner[lo];
                lo = 3 - hi - lo;
            }
            swap_axes(hi, lo);
        } else {
            pa[hi] = signed_value(neg[hi], 1.0);
        }
        // Conjugates the nearest rotation, so that q p undoes it.
        p = Quat{-pa[0], -pa[1], -pa[2], pa[3]};
    }
    k.x = ka[X];
    k.y = ka[Y];
    k.z = ka[Z];
    return p;
}

} // namespace

AffineParts DecomposeAffine(const HMatrix a) {
    AffineParts parts;
    parts.t = Quat{a[X][W], a[Y][W], a[Z][W], 0};
    HMatrix q, s, u;
    const double det = PolarDecompose(a, q, s);
    // Negating all three rows flips the determinant, making q a proper rotation, while f keeps the
    // reflection. For diag(-1, 1, 1), q becomes a half turn about X with f = -1 and the stretch is
    // untouched.
    if (det < 0) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) q[i][j] = -q[i][j];
        parts.f = -1;
    }
    parts.q = FromMatrix(q);
    parts.k = SpectralDecompose(s, u);
    parts.u = FromMatrix(u);
    // Snuggle permutes k in place, so u must take up p as well or U K U^T would change.
    const Quat p = Snuggle(parts.u, parts.k);
    parts.u = Multiply(parts.u, p);
    return parts;
}

} // namespace plx::Common
