#pragma once

namespace plx::Common {

// A quaternion (x, y, z, w), or a homogeneous vector in the same four slots.
struct Quat {
    double x = 0, y = 0, z = 0, w = 0;
};

// The parts of an affine 4x4 matrix A = T F R U K U^T: translation t, rotation q, stretch
// rotation u, stretch factors k and the sign f of the determinant.
struct AffineParts {
    Quat t;
    Quat q;
    Quat u;
    Quat k;
    double f = 1;
};

using HMatrix = double[4][4];

// Polar decomposition of an affine matrix that transforms column vectors, followed by the
// spectral decomposition of its stretch, with the stretch rotation chosen closest to the
// identity among its equivalent axis permutations. The polar iteration is bounded, so
// degenerate or non-finite input ends with parts that simply fail to recompose A.
AffineParts DecomposeAffine(const HMatrix a);

} // namespace plx::Common
