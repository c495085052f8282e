/*
 * Derives three channel scales from the white point once, in Read, and applies them in each
 * XYZToRGB call. Read therefore has to come first; until then the scales are 1 and white is not
 * normalised.
 */
#include "PDF/Color/CIEWhitePoint.h"

#include <algorithm>
#include <cmath>

#include "SDF/Objects/ArrayValues.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Color {

void CIEWhitePoint::Read(const SDF::Obj& dict) {
    double w[3];
    ReadNumbers(*dict.Get(SDF::e_WhitePoint).Value(), w, 3);
    xw = w[0];
    yw = w[1];
    zw = w[2];
    if (const SDF::Obj* bp = dict.FindObj(SDF::e_BlackPoint)) ReadNumbers(*bp, black, 3);
    // The three denominators repeat the matrix rows of XYZToRGB, so a coefficient must change in
    // both places or white no longer maps to 1.
    m_kr = 1.0 / ((3.240449 * xw - 1.537136 * yw) - 0.498531 * zw);
    m_kg = 1.0 / ((1.876011 * yw - 0.969265 * xw) + 0.041556 * zw);
    m_kb = 1.0 / ((0.055643 * xw - 0.204026 * yw) + 1.057229 * zw);
}

void CIEWhitePoint::XYZToRGB(double x, double y, double z, double* rgb) const {
    // These stay linear until the clamp, which comes before the power because a negative base
    // would give NaN; linear 0.25 ends as 0.5.
    const double r = (3.240449 * x - 1.537136 * y - 0.498531 * z) * m_kr;
    const double g = (-0.969265 * x + 1.876011 * y + 0.041556 * z) * m_kg;
    const double b = (0.055643 * x - 0.204026 * y + 1.057229 * z) * m_kb;
    // NaN (a white point of no light) ends as 0 rather than travelling on.
    rgb[0] = std::pow(std::clamp(std::isnan(r) ? 0.0 : r, 0.0, 1.0), 0.5);
    rgb[1] = std::pow(std::clamp(std::isnan(g) ? 0.0 : g, 0.0, 1.0), 0.5);
    rgb[2] = std::pow(std::clamp(std::isnan(b) ? 0.0 : b, 0.0, 1.0), 0.5);
}

} // namespace plx::PDF::Color
