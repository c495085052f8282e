#pragma once

#include <cstdint>
#include <vector>

namespace plx::test {

// Hand-made JBIG2 segments (embedded organisation, no file header).

// Segment 0: page information for a page of width x height pixels.
std::vector<uint8_t> JBIG2PageInfo(uint32_t width, uint32_t height);
// Segment 1: an immediate lossless generic region of 8 x 2 pixels, MMR coded, whose rows are
// both 00111100 (two white, four black, two white).
std::vector<uint8_t> JBIG2MMRRegion();

// Two runs of segments, one after the other.
inline std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace plx::test
