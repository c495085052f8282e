#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "PDF/Annots/Vec2.h"
#include "PDF/Rect.h"

namespace plx::PDF::Annots {

// The plane geometry that erasing ink strokes needs: which side of a line a point lies on,
// whether it lies in an eraser quadrilateral, where a segment crosses one, and the boxes
// around segments and point pairs. A quadrilateral is four corners given counter-clockwise.
// The crossing operations answer (-1, -1) for "no point"; a point is valid when both its
// coordinates are at least 0.
namespace InkGeometry {

using Quad = std::array<Vec2, 4>;

inline constexpr Vec2 kNoPoint{-1, -1};
inline bool IsValidPoint(Vec2 p) {
    return p.x >= 0 && p.y >= 0;
}

// (p3 - p1) x (p2 - p1): positive when p1, p2, p3 turn clockwise, negative when they turn
// counter-clockwise, 0 when they are collinear.
double CrossProduct(Vec2 p1, Vec2 p2, Vec2 p3);

// True when `p` lies inside or on the convex quadrilateral `q`.
bool IsPointInQuad(const Quad& q, Vec2 p);

// The four corners, counter-clockwise, of the rectangle around the segment p->q that
// reaches `half_width` beyond each end and to each side. Equal points stand for a segment
// 5 units long along x.
std::array<Vec2, 4> RectangleAround(Vec2 p, Vec2 q, double half_width);

// `q` moved `length` further along the direction from p to q. When the two points are
// equal, `direction` chooses the move instead: 0 up, 1 up-right, 2 right, 3 down-right,
// 4 down, 5 down-left, 6 left, 7 up-left (diagonals by length / sqrt 2), a coordinate that
// decreases stopping at 0; any other code leaves q where it is.
Vec2 ExtendEndPointByLength(Vec2 p, Vec2 q, double length, int32_t direction);

// The two points where the segment a->b crosses the boundary of `q`, the one nearer to `a`
// first: the crossings with the first two edges (q1-q2, q2-q3, q3-q4, q4-q1) that lie on
// the segment within 0.5. Both are kNoPoint when fewer than two edges are crossed.
std::array<Vec2, 2> SegmentCrossings(Vec2 a, Vec2 b, const Quad& q);

// The crossing of the segment a->x with the boundary of `q` nearest to `a` (within 0.1 of
// the segment), or kNoPoint; also kNoPoint when both coordinates of `a`, or both of the
// guard point `guard`, are below 1.
Vec2 NearestCrossing(Vec2 a, Vec2 x, Vec2 guard, const Quad& q);

// The rectangle spanning two points, at least 10 units in each direction: coordinates
// less than 5 apart are each pushed 5 outwards.
Rect PointsRect(Vec2 p, Vec2 q);

// Splits `values`, in order, into runs of consecutive numbers (each one more than the one
// before); `out` is replaced.
void GroupConsecutive(const std::vector<uint32_t>& values, std::vector<std::vector<uint32_t>>& out);

} // namespace InkGeometry

} // namespace plx::PDF::Annots
