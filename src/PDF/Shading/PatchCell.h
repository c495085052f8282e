#pragma once

#include <cstdint>

namespace plx::PDF::Shd {

// One cell of a patch's parameter grid: an axis-parallel rectangle in (u, v) whose corners
// index the patch's vertex list counter-clockwise (c0 at (ua, va), c1 at (ub, va), c2 at
// (ub, vb), c3 at (ua, vb)). The border flags say which sides lie on the patch outline:
// bottom (c0-c1 on v = 0), right (c1-c2 on u = 1), top (c2-c3 on v = 1), left (c3-c0 on
// u = 0). u and v are the parameters of c0. The diagonal that cuts the cell into two
// triangles is 1 for c0-c2, 0 for c1-c3 and -1 while not chosen.
struct PatchCell {
    int32_t c[4] = {-1, -1, -1, -1};
    bool bottom = false;
    bool right = false;
    bool top = false;
    bool left = false;
    double u = -1.0;
    double v = -1.0;
    bool split = false;
    int32_t diagonal = -1;
};

} // namespace plx::PDF::Shd
