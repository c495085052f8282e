/*
 * Cuts ink strokes in two where an eraser quadrilateral passes. The two public operations choose
 * the cut index and the crossing points from the stroke as it stands, and SplitAt then rewrites
 * InkList. Each cut adds one entry at the end of the list, so the indices of existing strokes stay
 * valid. Rect and the appearance are not updated here.
 */
#include "PDF/Annots/Ink.h"

#include <cmath>

#include "PDF/Annots/InkGeometry.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Annots {

namespace {

bool Near(const Point& a, const Point& b) {
    return std::fabs(a.x - b.x) < 0.1 && std::fabs(a.y - b.y) < 0.1;
}

void PushPoint(SDF::Obj* stroke, const Point& p) {
    stroke->PushBackNumber(p.x);
    stroke->PushBackNumber(p.y);
}

} // namespace

void Ink::SplitAt(SDF::Obj* stroke, uint32_t m, uint32_t k, const Point& r1, const Point& r2,
                  bool end, bool start) {
    // Both callers have already found a stroke in InkList, so the list exists.
    SDF::Obj* list = mp_dict->FindObj(SDF::e_InkList);
    SDF::Obj* added = list->InsertArray(list->Size());
    if (start) PushPoint(added, r2);
    // Zero pairs reserve the places that the loop below fills from the back.
    for (uint32_t j = k; j < m; ++j) PushPoint(added, Point{0, 0});
    const int64_t added_count = static_cast<int64_t>(added->Size() / 2);
    // Going from the last point down keeps the indices still to be read unchanged by the erasing.
    // With m = 5, k = 3 and a start point, points 4 and 3 go to places 2 and 1, and r2 stays at 0.
    // Signed 64-bit counters let j fall below 0 when k is 0.
    for (int64_t j = int64_t(m) - 1; j >= int64_t(k); --j) {
        const int64_t t = added_count - int64_t(m) + j;
        if (t < 0 || t >= added_count) break;
        const size_t from = size_t(j) * 2, to = size_t(t) * 2;
        added->GetAt(to)->SetNumber(stroke->GetAt(from)->GetNumber());
        added->GetAt(to + 1)->SetNumber(stroke->GetAt(from + 1)->GetNumber());
        // The y goes first; erasing x first would move y down to its index.
        stroke->EraseAt(from + 1);
        stroke->EraseAt(from);
    }
    // Added only after the moved points are gone, so that r1 becomes the last point.
    if (end) PushPoint(stroke, r1);
}

void Ink::SplitInkList(uint32_t path, uint32_t k, const QuadPoint& quad) {
    PLX_ANNOT_VERIFY_VALID();
    SDF::Obj* stroke = FindStroke(path);
    if (!stroke) return;
    const uint32_t m = static_cast<uint32_t>(stroke->Size() / 2);
    // For k = 0 all points move and an empty stroke stays at `path`; for k at or past the end the
    // new stroke is empty.
    if (k == 0 || k >= m) {
        SplitAt(stroke, m, k, InkGeometry::kNoPoint, InkGeometry::kNoPoint, false, false);
        return;
    }
    const Point a = GetPoint(path, k - 1), b = GetPoint(path, k);
    std::vector<Point> crossings;
    GetSegmentCrossings(crossings, a, b, quad);
    // r1 is the crossing nearer to a, so it closes the first part and r2 opens the second. Cutting
    // (0, 5), (10, 5) with a quadrilateral spanning x 4 to 6 leaves (0, 5), (4, 5) and (6, 5),
    // (10, 5).
    const Point r1 = crossings[0], r2 = crossings[1];
    if (Near(r1, a) || Near(r2, b)) return;
    // Without crossings the segment from k - 1 to k goes, and no point is added.
    const bool crossed = InkGeometry::IsValidPoint(r1) && InkGeometry::IsValidPoint(r2);
    SplitAt(stroke, m, k, r1, r2, crossed, crossed);
}

void Ink::SplitInkList2(uint32_t path, uint32_t k, const Point& e1, const Point& e2,
                        const QuadPoint& quad) {
    PLX_ANNOT_VERIFY_VALID();
    SDF::Obj* stroke = FindStroke(path);
    if (!stroke) return;
    const uint32_t m = static_cast<uint32_t>(stroke->Size() / 2);
    Point r1 = InkGeometry::kNoPoint, r2 = InkGeometry::kNoPoint;
    bool end = false, start = false;
    if (k > 0 && k < m) {
        const Point a = GetPoint(path, k - 1), b = GetPoint(path, k);
        r1 = GetNearestCrossing(a, e1, b, quad);
        r2 = GetNearestCrossing(b, e2, a, quad);
        // Crossings closer than 0.1 add no point on either side. If only one is valid, the other
        // is (-1, -1), more than 0.1 away, so the valid one is still used.
        const bool apart = (Vec2(r2) - Vec2(r1)).Length() > 0.1;
        end = InkGeometry::IsValidPoint(r1) && apart;
        start = InkGeometry::IsValidPoint(r2) && apart;
    } else if (k == m && m > 0) {
        const Point a = GetPoint(path, k - 1);
        // There is no point k at the end of the stroke, so a also serves as the guard.
        r1 = GetNearestCrossing(a, e1, a, quad);
        end = InkGeometry::IsValidPoint(r1);
    } else if (k == 0 && m > 0) {
        const Point b = GetPoint(path, 0);
        r2 = GetNearestCrossing(b, e2, b, quad);
        start = InkGeometry::IsValidPoint(r2);
    }
    SplitAt(stroke, m, k, r1, r2, end, start);
}

} // namespace plx::PDF::Annots
