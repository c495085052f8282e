#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plx::PDF::Shd {

// A 100 x 100 grid of buckets over an area, for finding the cells of a patch that may
// overlap: each item (a cell, numbered 0 to n - 1) is entered into every bucket its
// outline crosses and every bucket inside it, and its neighbours are the other items of
// its buckets.
//
// The buckets are flat arrays reused from one Init to the next: a generation stamp tells
// which buckets the current round has touched, so starting a round costs nothing per
// bucket. Items are entered one after another (every entry of an item before the next
// item's), which lets a bucket tell whether it holds an item by its last entry.
class CellBucketGrid {
public:
    static constexpr int kBuckets = 100;

    // Covers x from x0 to x1 and y from y0 to y1 (either order) for `items` items.
    void Init(double x0, double x1, double y0, double y1, size_t items);
    // Enters `item` into every bucket that the segment from p to q crosses; nothing when
    // p lies outside the grid or a coordinate is not a finite number.
    void AddSegment(double px, double py, double qx, double qy, uint32_t item);
    // Enters the four sides of the quadrilateral, then fills the buckets inside from the
    // bucket of `centre`.
    void AddQuad(const double (&corners)[4][2], double cx, double cy, uint32_t item);
    // Every other item that shares a bucket with `item`, ascending.
    void GetNeighbours(uint32_t item, std::vector<uint32_t>& out);

private:
    // Bucket index of a coordinate, or -1 outside the grid.
    int BucketOf(double value, double min, double max, double size) const;
    // Puts `item` into bucket (ix, iy); false when it was there already.
    bool Enter(int ix, int iy, uint32_t item);
    std::vector<uint32_t>& Bucket(int index);

    double m_xmin = 0, m_xmax = 0, m_ymin = 0, m_ymax = 0;
    double m_width = 0, m_height = 0; // of one bucket
    uint32_t m_generation = 0;
    std::vector<std::vector<uint32_t>> m_buckets = std::vector<std::vector<uint32_t>>(
        static_cast<size_t>(kBuckets) * kBuckets);
    std::vector<uint32_t> m_bucket_generation =
        std::vector<uint32_t>(static_cast<size_t>(kBuckets) * kBuckets, 0);
    std::vector<std::vector<uint32_t>> m_item_buckets;
    std::vector<uint32_t> m_seen; // stamp per item for GetNeighbours
    uint32_t m_seen_generation = 0;
};

} // namespace plx::PDF::Shd
