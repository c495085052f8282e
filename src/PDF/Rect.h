#pragma once

#include "Common/Matrix2D.h"

namespace plx::SDF {
class Obj;
}

namespace plx::PDF {

// The rectangle of PDF: two corners (x1, y1) and (x2, y2), not necessarily normalised, and
// the array object it was read from (borrowed from its document, null when none).
class Rect {
public:
    Rect() = default;
    Rect(double x1_, double y1_, double x2_, double y2_) : x1(x1_), y1(y1_), x2(x2_), y2(y2_) {}

    // Reads elements 0 to 3 of `array` as x1, y1, x2, y2 and remembers the array (borrowed,
    // valid while its document is); returns true. With null, zeroes the coordinates, forgets
    // any array and returns false. A short array or an element that is not a number raises
    // the object model's error and leaves the rectangle unchanged.
    bool Attach(SDF::Obj* array);
    // Whether `array` can be read as a rectangle: an array whose first four entries are
    // numbers. Damaged boxes (a name or a short array) fail, so callers can treat them as none.
    static bool IsRectArray(const SDF::Obj* array);
    // Swaps the coordinates so that x1 <= x2 and y1 <= y2.
    void Normalize();
    // Sets this to the intersection of r1 and r2; false, with all four coordinates 0, when
    // they do not overlap or the overlap has no area.
    bool IntersectRect(const Rect& r1, const Rect& r2);
    // Takes the smaller x1, y1 and the larger x2, y2 of both; neither is normalised first.
    void UnionRect(const Rect& other);
    // Normalises, then moves every edge outwards by `amount` (inwards when negative).
    void Inflate(double amount);
    // The rectangle (coordinates only) bounding the four corners mapped by `m`; with an
    // identity matrix, the coordinates unchanged.
    Rect Transform(const Common::Matrix2D& m) const;
    // Normalised copies compared with AlmostEqual.
    bool Equals(const Rect& other) const;

    SDF::Obj* GetArray() const { return mp_array; }

    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;

private:
    SDF::Obj* mp_array = nullptr;
};

} // namespace plx::PDF
