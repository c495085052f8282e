/*
 * Looks for crossings between sampled rows or columns of a patch. AnySegmentsCross turns the
 * segments into start and end events, takes them in order of x, and keeps the segments met so far
 * in a map ordered by starting y. Neighbours in that map go to SegmentsIntersect, and the first
 * crossing found ends the sweep.
 */
#include "PDF/Shading/FoldSegment.h"

#include <cmath>
#include <map>
#include <queue>
#include <utility>

namespace plx::PDF::Shd {

namespace {

// A segment's end as the sweep meets it.
struct SweepEvent {
    int32_t group;
    size_t segment;
    double x, y;
    bool start;
};

// std::priority_queue puts the greatest element on top, so the reversed comparison brings out the
// smallest x first, then the smallest y.
struct LaterEvent {
    bool operator()(const SweepEvent& a, const SweepEvent& b) const {
        return a.x != b.x ? a.x > b.x : a.y > b.y;
    }
};

} // namespace

bool SegmentsIntersect(const FoldSegment& a, const FoldSegment& b, double parallel,
                       double margin) {
    const double dax = a.x1 - a.x0, day = a.y1 - a.y0;
    const double dbx = b.x1 - b.x0, dby = b.y1 - b.y0;
    const double dx = a.x0 - b.x0, dy = a.y0 - b.y0;
    const double det = dax * dby - day * dbx;
    if (!(std::fabs(det) > parallel)) return false;
    // Solves a0 + t * da = b0 + s * db by Cramer's rule. For a from (0, 0) to (2, 0) and b from
    // (1, -1) to (1, 1), det is 4 and both t and s come out as 0.5.
    const double t = (dy * dbx - dx * dby) / det;
    if (!(t > margin && t < 1 - margin)) return false;
    const double s = (dy * dax - dx * day) / det;
    return s > margin && s < 1 - margin;
}

bool AnySegmentsCross(std::vector<FoldSegment> segments, bool wide) {
    std::priority_queue<SweepEvent, std::vector<SweepEvent>, LaterEvent> events;
    for (size_t i = 0; i < segments.size(); ++i) {
        FoldSegment& s = segments[i];
        if (!wide) {
            // (x, y) becomes (y, -x), a rotation, so crossings are preserved while the sweep runs
            // along the old y.
            s = {s.y0, -s.x0, s.y1, -s.x1, s.group};
        }
        // Puts the ends in sweep order, so that a segment of nonzero length starts before it ends.
        if (s.x1 < s.x0 || (s.x1 == s.x0 && s.y1 < s.y0)) {
            std::swap(s.x0, s.x1);
            std::swap(s.y0, s.y1);
        }
        events.push({s.group, i, s.x0, s.y0, true});
        events.push({s.group, i, s.x1, s.y1, false});
    }
    // Segments by the y of their first point; a segment whose key is taken shares the entry
    // already there. Entries stay for the whole sweep.
    using Set = std::map<double, FoldSegment>;
    Set active;
    std::vector<Set::iterator> entry_of(segments.size(), active.end());
    while (!events.empty()) {
        const SweepEvent e = events.top();
        events.pop();
        const FoldSegment& s = segments[e.segment];
        if (e.start) {
            const auto it = active.emplace(s.y0, s).first;
            entry_of[e.segment] = it;
            if (it != active.begin()) {
                const FoldSegment& before = std::prev(it)->second;
                if (before.group != e.group && SegmentsIntersect(s, before, 0.001, 0.01))
                    return true;
            }
            const auto next = std::next(it);
            if (next != active.end() && next->second.group != e.group &&
                SegmentsIntersect(s, next->second, 0.001, 0.01))
                return true;
            continue;
        }
        const auto it = entry_of[e.segment];
        // The entry is still missing when a zero-length segment's end event, which ties with its
        // start, comes out first.
        if (it == active.end() || it == active.begin()) continue;
        const auto next = std::next(it);
        if (next == active.end()) continue;
        // With the segment between them ended, its two neighbours are tested against each other as
        // if they were adjacent.
        const FoldSegment& before = std::prev(it)->second;
        if (before.group != next->second.group &&
            SegmentsIntersect(before, next->second, 0.001, 0.01))
            return true;
    }
    return false;
}

} // namespace plx::PDF::Shd
