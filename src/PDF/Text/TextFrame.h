#pragma once

#include <cstdint>

#include "Common/Matrix2D.h"

namespace plx::PDF {

// The frame of a text element: its direction as an angle code, and its text-to-page matrix
// with the rotation taken out, in which the text runs along +x and boxes of one line share
// their y values.
//
// Text written vertically runs down its columns, which stand side by side from right to left:
// its frame is turned on by a quarter turn more, so that a column runs along +x, the
// rightmost column on top and a column's left side its baseline. Every pass then reads its
// columns as lines, top to bottom and right to left, and a block of columns above another as
// the column to its left; only the placement turns, the glyphs keep their quads on the page.
struct TextFrame {
    // Vertical writing takes the codes from here on, so that its columns never share a
    // layout with lines of the same angle.
    static constexpr uint8_t kVerticalCodes = 50;

    // The integer part of acos(cos) * Lines::kAngleStepsPerRadian (0 to 49): about 3.6 degrees
    // a step; text turned either way by the same angle shares a code. Vertical writing adds
    // kVerticalCodes.
    uint8_t angle_code = 0;
    Common::Matrix2D derotated;
    // False when the text is not turned: `derotated` is then the text-to-page matrix itself.
    bool turned = false;

    // True when the last Set was given a matrix that overflowed (an infinite or NaN scale).
    bool overflowed = false;

    // Fills the frame from the text-to-page matrix `t`; false when its first column is zero
    // (no direction) or it overflowed, and the element is then passed over.
    bool Set(const Common::Matrix2D& t);
    // Turns the frame that Set filled on for text written vertically.
    void TurnForColumns();
};

} // namespace plx::PDF
