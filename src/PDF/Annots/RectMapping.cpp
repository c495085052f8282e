/*
 * Maps points and rectangles from one rectangle to another with a separate scale and offset for
 * each axis, fixed at construction.
 */
#include "PDF/Annots/RectMapping.h"

#include <cmath>

namespace plx::PDF::Annots {

namespace {

double Scale(double new_length, double old_length) {
    const double scale = std::fabs(new_length) / std::fabs(old_length);
    // Length 10 to 20 gives 2; 5/0 (infinity) and 0/0 (NaN) both become 1. A new length of 0 stays
    // scale 0.
    return std::isfinite(scale) ? scale : 1.0;
}

} // namespace

RectMapping::RectMapping(const Rect& from, const Rect& to)
    : m_from_x(from.x1), m_from_y(from.y1), m_to_x(to.x1), m_to_y(to.y1),
      m_sx(Scale(to.x2 - to.x1, from.x2 - from.x1)), m_sy(Scale(to.y2 - to.y1, from.y2 - from.y1)) {
}

Point RectMapping::Map(const Point& p) const {
    return Point{MapX(p.x), MapY(p.y)};
}

Rect RectMapping::Map(const Rect& r) const {
    return Rect(MapX(r.x1), MapY(r.y1), MapX(r.x2), MapY(r.y2));
}

} // namespace plx::PDF::Annots
