#pragma once

#include <cstdint>
#include <string_view>

#include "PDF/Annots/Vec2.h"
#include "PDF/Rect.h"

namespace plx::PDF {
class ElementBuilder;
class ElementWriterImpl;
} // namespace plx::PDF

namespace plx::PDF::Annots {

// The shapes that end the lines of line, polyline and free-text callout annotations, by
// their PDF names (LE entries). The values are those of the process-wide LineEndingNames
// table; a name it does not hold is e_Unknown, which draws no shape.
class LineEnding {
public:
    enum Style : int32_t {
        e_Square = 0,
        e_Circle = 1,
        e_Diamond = 2,
        e_OpenArrow = 3,
        e_ClosedArrow = 4,
        e_Butt = 5,
        e_ROpenArrow = 6,
        e_RClosedArrow = 7,
        e_Slash = 8,
        e_None = 9,
        e_Unknown = 10,
    };

    static Style FromName(std::string_view name);

    // The angles that line shapes are drawn with, all from one value of pi, so that
    // appearances drawn before are drawn again to the same numbers.
    static constexpr double kPi = 3.1415926;
    static constexpr double kHalfPi = kPi / 2;
    static constexpr double k45 = kPi / 4;
    static constexpr double k30 = kPi / 6;
};

// Draws the segment from `from` to `to` with the ending shape at `to`, for a border of
// `width`, and writes it: the builder's element is reset and refilled (a circle ending
// writes its segment as an element of its own first). Stroking is set; the fill flag is set
// to `fill` for the closed shapes, cleared for the open ones and left as the builder had it
// for a plain segment (e_None, e_Unknown or any other value). The colours and line state
// are those already in the builder's graphics state.
//
// The shape's size is 5 * width + 2, limited to 0.7 of the segment's length; a circle's
// radius is 3 * width + 1 whatever the length. Answers the bounding box of the last element
// written (normalised).
Rect DrawLineEnding(Vec2 from, Vec2 to, double width, LineEnding::Style style,
                    ElementBuilder& builder, ElementWriterImpl& writer, bool fill);

} // namespace plx::PDF::Annots
