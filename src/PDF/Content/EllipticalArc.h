#pragma once

#include <vector>

namespace plx::PDF {

// Cubic Bezier segments along an elliptical arc. The ellipse is given by the lower-left
// corner (x, y) of its bounding box, its width and its height; the arc starts at `start`
// degrees (counter-clockwise from the positive x axis) and sweeps `extent` degrees, clamped
// to one full turn either way (a negative extent runs clockwise).
//
// `points` is replaced by x, y pairs: the arc's first point, then the two control points and
// the end point of each segment; a segment covers at most a quarter turn, so there are at
// most four segments (13 points). An extent below 1e-10 radians gives no point at all.
void EllipticalArcToBezier(double x, double y, double width, double height, double start,
                           double extent, std::vector<double>& points);

} // namespace plx::PDF
