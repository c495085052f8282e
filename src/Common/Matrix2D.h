#pragma once

namespace plx::Common {

// The affine matrix of PDF, [a b c d h v]: a point (x, y) maps to
// (a*x + c*y + h, b*x + d*y + v). A plain value; the default is the identity.
class Matrix2D {
public:
    Matrix2D() = default;
    Matrix2D(double a, double b, double c, double d, double h, double v)
        : m_a(a), m_b(b), m_c(c), m_d(d), m_h(h), m_v(v) {}

    void Set(double a, double b, double c, double d, double h, double v);
    // Makes this the product in which the given matrix applies first, then this one.
    void Concat(double a, double b, double c, double d, double h, double v);
    void Concat(const Matrix2D& first) {
        Concat(first.m_a, first.m_b, first.m_c, first.m_d, first.m_h, first.m_v);
    }
    // (A * B) applies B first, then A.
    Matrix2D operator*(const Matrix2D& other) const;
    bool operator==(const Matrix2D& other) const = default;

    // The inverse; the identity when the determinant is exactly 0.
    Matrix2D Inverse() const;
    // Each element AlmostEqual to the identity's, or to 0.
    bool IsIdentity() const;
    bool IsZero() const;
    // Every element a finite number (a product can overflow to infinity or NaN).
    bool IsFinite() const;
    // Maps the point (x, y) in place.
    void Mult(double& x, double& y) const;

    // Splits the matrix into translation * rotation * scale * stretch_rotation (the last
    // applied first), with the scale diagonal up to the signs folded into it. Returns true
    // when the parts recompose the matrix within 1e-8; false for degenerate or non-finite
    // matrices, with the parts as far as they were computed.
    bool Decompose(Matrix2D& scale, Matrix2D& stretch_rotation, Matrix2D& rotation,
                   Matrix2D& translation) const;

    double m_a = 1, m_b = 0, m_c = 0, m_d = 1, m_h = 0, m_v = 0;
};

} // namespace plx::Common
