#pragma once

#include <cstdint>
#include <vector>

namespace plx::PDF::Shd {

// One piece of a sampled row or column of a patch (shading space), with the number of its
// row or column (its group). The fold test looks for two pieces of different groups that
// cross.
struct FoldSegment {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int32_t group = 0;
};

// True when the segments cross away from their ends: not (nearly) parallel (|det| above
// `parallel`), and the crossing lies strictly between `margin` and 1 - `margin` along both.
bool SegmentsIntersect(const FoldSegment& a, const FoldSegment& b, double parallel, double margin);

// True when two segments of different groups cross, found by a sweep along x (along y,
// turning every segment a quarter turn, when `wide` is false) that tests only segments
// next to each other in its ordered set.
bool AnySegmentsCross(std::vector<FoldSegment> segments, bool wide);

} // namespace plx::PDF::Shd
