#pragma once

#include <cstdint>

#include "Common/Matrix2D.h"

namespace plx::PDF {

// The frame of a text element: its direction as an angle code, and its text-to-page matrix
// with the rotation taken out, in which the text runs along +x and boxes of one line share
// their y values.
struct TextFrame {
    // The integer part of acos(cos) * 15.91549 (0 to 49): about 3.6 degrees a step; text
    // turned either way by the same angle shares a code.
    uint8_t angle_code = 0;
    Common::Matrix2D derotated;
    // False when the text is not turned: `derotated` is then the text-to-page matrix itself.
    bool turned = false;

    // True when the last Set was given a matrix that overflowed (an infinite or NaN scale).
    bool overflowed = false;

    // Fills the frame from the text-to-page matrix `t`; false when its first column is zero
    // (no direction) or it overflowed, and the element is then passed over.
    bool Set(const Common::Matrix2D& t);
};

} // namespace plx::PDF
