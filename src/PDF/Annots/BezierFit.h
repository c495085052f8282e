#pragma once

#include <array>
#include <span>
#include <vector>

#include "PDF/Annots/Vec2.h"

namespace plx::PDF::Annots {

// One cubic Bezier segment: start point, first control point, second control point, end
// point.
using CubicSegment = std::array<Vec2, 4>;

// Fits a chain of cubic Bezier segments to the points of a stroke by least squares: the
// chain passes through the first and the last point, and every point lies at a squared
// distance below `error` from the segment that covers it. A segment that does not fit is
// first improved by a few Newton steps on the curve parameters, then split at its worst
// point. The segments are appended to `out` in stroke order; consecutive segments share
// their end and start points.
//
// Fewer than two points give nothing. A run of three or more coincident points gives one
// segment collapsed onto that point. The splitting keeps a work list of its own instead of
// recursing, so a long stroke costs no stack depth, and it always ends: every split leaves
// two strictly shorter ranges, whatever the numbers are.
void FitBezierCurves(std::span<const Vec2> points, double error, std::vector<CubicSegment>& out);

} // namespace plx::PDF::Annots
