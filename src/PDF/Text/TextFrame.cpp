#include "PDF/Text/TextFrame.h"

#include <algorithm>
#include <cmath>

#include "Common/AlmostEqual.h"
#include "PDF/Text/Rules/Thresholds.h"

namespace plx::PDF {

namespace {

constexpr double kPlainScaleMin = 1e-150, kPlainScaleMax = 1e150;

bool IsFiniteScale(const Common::Matrix2D& t) {
    return std::isfinite(t.m_a) && std::isfinite(t.m_b) && std::isfinite(t.m_c) &&
           std::isfinite(t.m_d);
}

} // namespace

void TextFrame::TurnForColumns() {
    // A quarter turn on, (x, y) to (-y, x): down the column is along +x, and the column to
    // the right is above.
    const Common::Matrix2D d = derotated;
    derotated = Common::Matrix2D(-d.m_b, d.m_a, -d.m_d, d.m_c, -d.m_v, d.m_h);
    turned = true;
    angle_code += kVerticalCodes;
}

bool TextFrame::Set(const Common::Matrix2D& t) {
    // Most text runs along +x: there the cosine is exactly 1 and the sine 0 (the square root
    // of a square gives the number back while the square neither overflows nor underflows),
    // so the text is not turned and no arc cosine is needed.
    overflowed = false;
    if (t.m_b == 0 && t.m_a >= kPlainScaleMin && t.m_a <= kPlainScaleMax) {
        angle_code = 0;
        derotated = t;
        turned = false;
        return true;
    }
    // A matrix that overflowed (a text matrix of huge scales under a CTM of huge scales) has
    // no direction: its NaN cosine must not reach the angle code.
    overflowed = !IsFiniteScale(t);
    if (overflowed) return false;
    const double sq = t.m_a * t.m_a + t.m_b * t.m_b;
    if (sq == 0) return false;
    const double len = std::sqrt(sq);
    const double cosine = t.m_a / len, sine = t.m_b / len;
    // Rounding can put the cosine a hair outside [-1, 1].
    angle_code = static_cast<uint8_t>(std::acos(std::clamp(cosine, -1.0, 1.0)) *
                                      Lines::kAngleStepsPerRadian);
    const Common::Matrix2D rotation(cosine, sine, -sine, cosine, 0, 0);
    if (rotation.IsIdentity()) {
        derotated = t;
        turned = false;
        return true;
    }
    turned = true;
    const double det = t.m_a * t.m_d - t.m_b * t.m_c;
    const double shear = (t.m_a * t.m_c + t.m_b * t.m_d) / sq * det / sq;
    derotated = Common::Matrix2D(len, 0, shear, det / len, cosine * t.m_h + sine * t.m_v,
                                 -sine * t.m_h + cosine * t.m_v);
    return true;
}

} // namespace plx::PDF
