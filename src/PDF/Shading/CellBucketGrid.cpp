/*
 * Sorts cells into a grid of buckets so that possible overlaps are found without testing all
 * pairs. Init sets the area and opens a round, AddQuad enters cells through AddSegment and a flood
 * fill, and GetNeighbours then collects the items that share their buckets. Enter records both
 * directions, bucket to item and item to bucket, and the two must stay in step.
 */
#include "PDF/Shading/CellBucketGrid.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <utility>

namespace plx::PDF::Shd {

void CellBucketGrid::Init(double x0, double x1, double y0, double y1, size_t items) {
    m_xmin = std::min(x0, x1);
    m_xmax = std::max(x0, x1);
    m_ymin = std::min(y0, y1);
    m_ymax = std::max(y0, y1);
    m_width = (m_xmax - m_xmin) / kBuckets;
    m_height = (m_ymax - m_ymin) / kBuckets;
    // Makes the contents of all buckets stale at once; Bucket empties a stale one when it is next
    // asked for.
    ++m_generation;
    m_item_buckets.resize(items);
    for (auto& buckets : m_item_buckets) buckets.clear();
    m_seen.assign(items, 0);
    m_seen_generation = 0;
}

std::vector<uint32_t>& CellBucketGrid::Bucket(int index) {
    if (m_bucket_generation[index] != m_generation) {
        m_bucket_generation[index] = m_generation;
        m_buckets[index].clear();
    }
    return m_buckets[index];
}

bool CellBucketGrid::Enter(int ix, int iy, uint32_t item) {
    const int index = iy * kBuckets + ix;
    std::vector<uint32_t>& bucket = Bucket(index);
    if (!bucket.empty() && bucket.back() == item) return false;
    bucket.push_back(item);
    m_item_buckets[item].push_back(static_cast<uint32_t>(index));
    return true;
}

int CellBucketGrid::BucketOf(double value, double min, double max, double size) const {
    // The upper border belongs to the last bucket, where floor would give 100. For 0 to 200 a
    // bucket is 2 wide: 5 falls in bucket 2, 200 in bucket 99. An axis of zero extent is also
    // caught here, before the division by its size.
    if (value == max) return kBuckets - 1;
    const double cell = std::floor((value - min) / size);
    // The negated form turns NaN away as well, before the cast to int.
    if (!(cell >= 0 && cell < kBuckets)) return -1;
    return static_cast<int>(cell);
}

void CellBucketGrid::AddSegment(double px, double py, double qx, double qy, uint32_t item) {
    if (!std::isfinite(px) || !std::isfinite(py) || !std::isfinite(qx) || !std::isfinite(qy))
        return;
    int ix = BucketOf(px, m_xmin, m_xmax, m_width);
    int iy = BucketOf(py, m_ymin, m_ymax, m_height);
    if (ix < 0 || iy < 0) return;
    const double dx = qx - px, dy = qy - py;
    if (dx == 0 && dy == 0) {
        Enter(ix, iy, item);
        return;
    }
    const int step_x = dx > 0 ? 1 : dx < 0 ? -1 : 0;
    const int step_y = dy > 0 ? 1 : dy < 0 ? -1 : 0;
    const double delta_x = dx != 0 ? std::fabs(m_width / dx) : 0;
    const double delta_y = dy != 0 ? std::fabs(m_height / dy) : 0;
    // max_x and max_y are the fractions of the segment at which the walk meets the next column and
    // row border; delta_x and delta_y are the fractions per bucket. With buckets 1 wide from 0, px
    // = 0.5 and qx = 2.5 give max_x 0.25, then 0.75. An axis without movement gets 2, beyond the
    // segment's end at 1.
    double max_x = dx != 0 ? std::fabs(((ix + (step_x == 1)) * m_width + m_xmin - px) / dx) : 2;
    double max_y = dy != 0 ? std::fabs(((iy + (step_y == 1)) * m_height + m_ymin - py) / dy) : 2;
    // A walk crosses each bucket row and column at most once.
    for (int steps = 0; steps <= 2 * kBuckets + 2; ++steps) {
        Enter(ix, iy, item);
        // Takes the nearer border first; a crossing past 1 lies beyond q and ends the walk. Moving
        // along one axis at a time leaves no diagonal gaps in the outline.
        if (max_y > max_x) {
            ix += step_x;
            if (ix < 0 || ix >= kBuckets || max_x > 1) return;
            max_x += delta_x;
        } else {
            iy += step_y;
            if (iy < 0 || iy >= kBuckets || max_y > 1) return;
            max_y += delta_y;
        }
    }
}

void CellBucketGrid::AddQuad(const double (&corners)[4][2], double cx, double cy,
                             uint32_t item) {
    for (int k = 0; k < 4; ++k) {
        const double* p = corners[k];
        const double* q = corners[(k + 1) % 4];
        AddSegment(p[0], p[1], q[0], q[1], item);
    }
    const double sx = m_width > 0 ? std::trunc((cx - m_xmin) / m_width) : kBuckets - 1;
    const double sy = m_height > 0 ? std::trunc((cy - m_ymin) / m_height) : kBuckets - 1;
    if (!(sx >= 0 && sx <= kBuckets && sy >= 0 && sy <= kBuckets)) return;
    // A centre on the upper border gives 100 and is moved into bucket 99.
    const int seed_x = std::min(static_cast<int>(sx), kBuckets - 1);
    const int seed_y = std::min(static_cast<int>(sy), kBuckets - 1);
    const std::vector<uint32_t>& seed = Bucket(seed_y * kBuckets + seed_x);
    if (!seed.empty() && seed.back() == item) return;
    std::deque<std::pair<int, int>> queue{{seed_x, seed_y}};
    while (!queue.empty()) {
        const auto [ix, iy] = queue.front();
        queue.pop_front();
        // Enter refuses a bucket that already holds the item, so the fill stops at the outline and
        // expands no bucket twice. This is why the sides must go in first.
        if (!Enter(ix, iy, item)) continue;
        if (ix > 0) queue.emplace_back(ix - 1, iy);
        if (ix + 1 < kBuckets) queue.emplace_back(ix + 1, iy);
        if (iy > 0) queue.emplace_back(ix, iy - 1);
        if (iy + 1 < kBuckets) queue.emplace_back(ix, iy + 1);
    }
}

void CellBucketGrid::GetNeighbours(uint32_t item, std::vector<uint32_t>& out) {
    out.clear();
    // After a wrap-around old stamps could match again, so they are wiped and counting restarts at
    // 1, 0 meaning not seen.
    if (++m_seen_generation == 0) {
        std::fill(m_seen.begin(), m_seen.end(), 0);
        m_seen_generation = 1;
    }
    for (uint32_t index : m_item_buckets[item]) {
        for (uint32_t other : Bucket(static_cast<int>(index))) {
            if (other == item || m_seen[other] == m_seen_generation) continue;
            m_seen[other] = m_seen_generation;
            out.push_back(other);
        }
    }
    std::sort(out.begin(), out.end());
}

} // namespace plx::PDF::Shd
