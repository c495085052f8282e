#pragma once

namespace plx::PDF {

// A point of annotation geometry: line end points, vertices, ink points and the corners of
// quadrilaterals, in default user space.
struct Point {
    double x = 0;
    double y = 0;
};

// One quadrilateral of a QuadPoints array: four corners in the order they are stored or
// read (see TextMarkup::GetQuadPoint for the order it answers).
struct QuadPoint {
    Point p1, p2, p3, p4;
};

} // namespace plx::PDF
