#pragma once

#include "Common/Matrix2D.h"
#include "Common/Quad.h"

namespace plx::PDF {

// An axis-aligned box of the text engine: two corners, normally x1 <= x2 and y1 <= y2.
struct Box {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const Box&) const = default;
};

// Takes the smaller x1, y1 and the larger x2, y2 of both boxes into `box`.
void GrowBox(Box& box, const Box& other);

// Maps the corners of `box` through `m` into `quad`, choosing them by the signs of a and d so
// that p0 stays the start of the baseline even under a mirroring matrix; `box` becomes the
// bounding box of the mapped corners.
void TransformBox(Box& box, const Common::Matrix2D& m, Common::Quad& quad);

// The bounding box of a quadrilateral.
Box QuadBBox(const Common::Quad& quad);

// True when the quadrilateral is an upright rectangle matching `box` within 0.001.
bool IsAxisAlignedQuad(const Box& box, const Common::Quad& quad);

} // namespace plx::PDF
