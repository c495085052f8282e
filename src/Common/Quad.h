#pragma once

#include <array>
#include <cstddef>

// Quadrilaterals as eight doubles: the corners p0, p1, p2, p3 as x, y in turn, p0 the start
// of a text's baseline, p1 its end, p2 above p1 and p3 above p0.
namespace plx::Common {

using Quad = std::array<double, 8>;

// True when the segment p1..p2 crosses the segment q1..q2 (given as eight doubles: p1, p2,
// q1, q2). Each segment must have its end points strictly on both sides of the other's line,
// so segments that only touch usually answer false.
bool SegmentsIntersect(const double* p1, const double* p2, const double* q1, const double* q2);

// Makes `q` the union of itself and the `n` quadrilaterals stored back to back at `others`:
// the rectangle that bounds every corner in the mean direction of all their edges (so the
// union of rotated glyphs stays a rotated rectangle). Always true.
bool UnionQuads(double* q, const double* others, size_t n);

// Makes `q` the rectangle that bounds the corners of `q` and of the `n` quadrilaterals at
// `others` in the frame of the unit directions (xx, xy) and (yx, yy).
void GetBoundingQuad(double* q, const double* others, size_t n, double xx, double xy, double yx,
                     double yy);

} // namespace plx::Common
