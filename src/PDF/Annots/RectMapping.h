#pragma once

#include "PDF/Point.h"
#include "PDF/Rect.h"

namespace plx::PDF::Annots {

// Carries geometry from an old annotation rectangle onto a new one when the rectangle
// changes: x' = (x - old.x1) * sx + new.x1 with sx = |new width| / |old width|, and the same
// for y. Both rectangles are used as given (callers normalise or inset them first).
//
// An old side of no length (or one that is not a finite number) has no finite scale: along
// it points keep their distance from the old corner (scale 1), so the mapping always gives
// finite numbers for finite input.
class RectMapping {
public:
    RectMapping(const Rect& from, const Rect& to);

    Point Map(const Point& p) const;
    double MapX(double x) const { return (x - m_from_x) * m_sx + m_to_x; }
    double MapY(double y) const { return (y - m_from_y) * m_sy + m_to_y; }
    // Both corners mapped (the result is not normalised).
    Rect Map(const Rect& r) const;

private:
    double m_from_x, m_from_y, m_to_x, m_to_y;
    double m_sx, m_sy;
};

} // namespace plx::PDF::Annots
