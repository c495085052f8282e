#pragma once

namespace plx::SDF {
class Obj;
}

namespace plx::PDF::Color {

// The parameters every CIE-based space reads from its dictionary (/WhitePoint, required,
// and /BlackPoint, kept but used by no conversion), with the conversion from CIE XYZ to
// RGB that they fix: the linear RGB of the white point normalises each channel, so the
// white point itself maps to (1, 1, 1).
class CIEWhitePoint {
public:
    // Reads the entries of `dict`. Raises the object model's missing-key error without
    // /WhitePoint, and its errors for short arrays or non-numbers.
    void Read(const SDF::Obj& dict);

    // X, Y, Z to R, G, B, each clamped to 0 to 1 and raised to the power 0.5.
    void XYZToRGB(double x, double y, double z, double* rgb) const;

    double xw = 0, yw = 0, zw = 0;
    double black[3] = {0, 0, 0};

private:
    // Reciprocals of the white point's linear R, G and B.
    double m_kr = 1, m_kg = 1, m_kb = 1;
};

} // namespace plx::PDF::Color
