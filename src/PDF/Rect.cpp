/*
 * Implements rectangle arithmetic on two corners that may be stored in either order.
 * IntersectRect, Inflate and Equals normalise first, whereas UnionRect takes the corners as they
 * stand. Only Attach changes the remembered array, so after other operations the coordinates may
 * differ from it.
 */
#include "PDF/Rect.h"

#include <algorithm>
#include <utility>

#include "Common/AlmostEqual.h"
#include "SDF/Objects/ArrayValues.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF {

bool Rect::IsRectArray(const SDF::Obj* array) {
    return SDF::StartsWithNumbers(array, 4);
}

bool Rect::Attach(SDF::Obj* array) {
    if (!array) {
        x1 = y1 = x2 = y2 = 0;
        mp_array = nullptr;
        return false;
    }
    // Read into a local buffer so that a failing element leaves the old coordinates whole.
    double coords[4];
    ReadNumbers(*array, coords, 4);
    x1 = coords[0];
    y1 = coords[1];
    x2 = coords[2];
    y2 = coords[3];
    mp_array = array;
    return true;
}

void Rect::Normalize() {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
}

bool Rect::IntersectRect(const Rect& r1, const Rect& r2) {
    // Working on copies also lets this rectangle be r1 or r2.
    Rect a(r1.x1, r1.y1, r1.x2, r1.y2);
    Rect b(r2.x1, r2.y1, r2.x2, r2.y2);
    a.Normalize();
    b.Normalize();
    const bool apart = b.x1 > a.x2 || a.x1 > b.x2 || b.y1 > a.y2 || a.y1 > b.y2;
    if (!apart) {
        x1 = std::max(a.x1, b.x1);
        x2 = std::min(a.x2, b.x2);
        y1 = std::max(a.y1, b.y1);
        y2 = std::min(a.y2, b.y2);
        // Touching edges pass the strict tests above but are rejected here: [0 0 10 10] and [10 0
        // 20 10] give x1 = x2 = 10.
        if (x1 != x2 && y1 != y2) return true;
    }
    x1 = y1 = x2 = y2 = 0;
    return false;
}

void Rect::UnionRect(const Rect& other) {
    x1 = std::min(x1, other.x1);
    y1 = std::min(y1, other.y1);
    x2 = std::max(x2, other.x2);
    y2 = std::max(y2, other.y2);
}

void Rect::Inflate(double amount) {
    Normalize();
    x1 -= amount;
    y1 -= amount;
    x2 += amount;
    y2 += amount;
}

Rect Rect::Transform(const Common::Matrix2D& m) const {
    if (m.IsIdentity()) return Rect(x1, y1, x2, y2);
    // All four corners are needed because rotation can change which are extreme: (x, y) to (-y, x)
    // turns [0 0 2 1] into [-1 0 0 2].
    double xs[4] = {x1, x1, x2, x2};
    double ys[4] = {y1, y2, y1, y2};
    for (int i = 0; i < 4; ++i) m.Mult(xs[i], ys[i]);
    return Rect(*std::min_element(xs, xs + 4), *std::min_element(ys, ys + 4),
                *std::max_element(xs, xs + 4), *std::max_element(ys, ys + 4));
}

bool Rect::Equals(const Rect& other) const {
    Rect a(x1, y1, x2, y2);
    Rect b(other.x1, other.y1, other.x2, other.y2);
    a.Normalize();
    b.Normalize();
    return Common::AlmostEqual(a.x1, b.x1) && Common::AlmostEqual(a.y1, b.y1) &&
           Common::AlmostEqual(a.x2, b.x2) && Common::AlmostEqual(a.y2, b.y2);
}

} // namespace plx::PDF
