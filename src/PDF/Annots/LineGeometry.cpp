/*
 * Works out positions for a line annotation's leader lines and caption from plain vectors, without
 * reading or changing any object. Both functions build on the line's direction and a perpendicular
 * to it.
 */
#include "PDF/Annots/LineGeometry.h"

#include <cmath>

#include "PDF/Annots/LineEnding.h"

namespace plx::PDF::Annots {

LeaderLines LeaderLines::Compute(Vec2 p1, Vec2 p2, double length, double extension, double offset) {
    const double a = std::atan2(p2.y - p1.y, p2.x - p1.x);
    const Vec2 along = Vec2::Dir(a);
    const Vec2 across = Vec2::Dir(a - LineEnding::kHalfPi);
    // With (0, 0) to (100, 0), length 10, extension 4 and offset 2, the first leader runs from
    // (-2, -10) to (-2, 4) and the second from (102, -10) to (102, 4).
    const Vec2 s = p1 - offset * along;
    const Vec2 e = p2 + offset * along;
    return {s + length * across, s - extension * across, e + length * across,
            e - extension * across};
}

CaptionLayout CaptionLayout::Compute(Vec2 p1, Vec2 p2, double text_width, double text_height,
                                     bool top, double h_offset, double v_offset) {
    const Vec2 d = p2 - p1;
    const double len = d.Length();
    CaptionLayout out;
    out.angle = std::atan2(d.y, d.x);
    // The share of the line before centred text; the division is why the points must differ.
    const double t = (len - text_width) * 0.5 / len;
    const Vec2 start = p1 + t * d;
    const double dy = top ? 4.0 + v_offset : text_height / -3.0 + v_offset;
    out.origin =
        start + dy * Vec2::Dir(out.angle + LineEnding::kHalfPi) + h_offset * Vec2::Dir(out.angle);
    if (top) {
        out.first_start = out.second_start = (p1 + p2) / 2.0;
    } else if (t < 0) {
        // Text longer than the line: neither half has any length.
        out.first_start = p1;
        out.second_start = p2;
    } else {
        // Length 100 and text 40 give 0.285, so the gap runs from 28.5 to 71.5.
        const double f = ((len - text_width) - 3.0) * 0.5 / len;
        out.first_start = p1 + f * d;
        out.second_start = p2 - f * d;
    }
    return out;
}

} // namespace plx::PDF::Annots
