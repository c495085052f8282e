#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "PDF/Annots/BezierFit.h"
#include "PDF/Annots/Markup.h"
#include "PDF/Point.h"

namespace plx::PDF::Annots {

// The annotation class of Subtype /Ink: freehand strokes, each an array of x y pairs in
// InkList. The appearance draws every stroke either as straight segments or, unless the
// private MK entry __smooth_with_bezier_curve is false, as a chain of Bezier curves fitted
// to its points. The eraser operations cut strokes where an eraser quadrilateral (four
// corners, counter-clockwise) crosses them.
//
// Operations on the strokes, GetRectangleCoordinates, ExtendEndPointByLength and the split
// operations raise "Operation on invalid object" for an invalid annotation; the static
// geometry needs no annotation. A point entry that is not a number raises the object
// model's error, and so does the last, incomplete point of a stroke of odd length.
class Ink : public Markup {
public:
    using Markup::Markup;

    // Entries of InkList; 0 without InkList.
    uint32_t GetPathCount() const;
    // Points of stroke `path` (half its entries, rounded down); 0 when there is no such
    // stroke.
    uint32_t GetPointCount(uint32_t path) const;
    // (0, 0) when there is no such stroke or point.
    Point GetPoint(uint32_t path, uint32_t point) const;
    // Sets a point, adding empty strokes and zero points up to it (an entry of InkList
    // that is not an array gets a new stroke inserted before it); Rect grows to hold it.
    void SetPoint(uint32_t path, uint32_t point, const Point& p);
    // False only when MK holds __smooth_with_bezier_curve false.
    bool GetSmoothing() const;

    // Eraser geometry (see InkGeometry).
    static double CrossProduct(const Point& p1, const Point& p2, const Point& p3);
    static bool IsPointInQuad(const QuadPoint& quad, const Point& p);
    // `out` is replaced by the four corners around the segment p->q.
    void GetRectangleCoordinates(std::vector<Point>& out, const Point& p, const Point& q,
                                 double half_width) const;
    Point ExtendEndPointByLength(const Point& p, const Point& q, double length,
                                 int32_t direction) const;
    // `out` is replaced by the two crossings, the nearer to `a` first.
    static void GetSegmentCrossings(std::vector<Point>& out, const Point& a, const Point& b,
                                    const QuadPoint& quad);
    static Point GetNearestCrossing(const Point& a, const Point& x, const Point& guard,
                                    const QuadPoint& quad);
    static Rect GetPointsRect(const Point& p, const Point& q);
    static void GroupConsecutive(const std::vector<uint32_t>& values,
                                 std::vector<std::vector<uint32_t>>& out);
    static void FitBezierCurves(std::span<const Vec2> points, double error,
                                std::vector<CubicSegment>& out) {
        Annots::FitBezierCurves(points, error, out);
    }

    // Cuts stroke `path` between points k - 1 and k where `quad` crosses that segment:
    // points k on move to a new last stroke, each side ending at its crossing. When the
    // quadrilateral does not cross the segment (or when k is 0 or past the end) the stroke
    // is cut without new points; when a crossing lies on an end point nothing changes.
    void SplitInkList(uint32_t path, uint32_t k, const QuadPoint& quad);
    // Cuts stroke `path` at point k, ending the first part where the segment from point
    // k - 1 towards `e1` crosses `quad` and starting the new last stroke where the segment
    // from point k towards `e2` does.
    void SplitInkList2(uint32_t path, uint32_t k, const Point& e1, const Point& e2,
                       const QuadPoint& quad);

    // Stores the new rectangle and maps every point from the old rectangle onto it, both
    // inset by half the border width (see ShapeStyle::InsideBorder). Does nothing for an
    // invalid annotation.
    void ChangeRectImpl(const Rect& rect) override;
    // Strokes C with round caps and joins; a one-point stroke is a dot. Without smoothing
    // Rect grows to hold the strokes; with smoothing it becomes the union of the strokes'
    // boxes (kept as it was when no stroke has a point). Does nothing for an invalid
    // annotation or one without strokes.
    void RefreshAppearanceImpl() override;

private:
    // Moves points k on of stroke `path` (of m points) to a new last stroke, which begins
    // with `r2` when `start`; the stroke then ends with `r1` when `end`.
    void SplitAt(SDF::Obj* stroke, uint32_t m, uint32_t k, const Point& r1, const Point& r2,
                 bool end, bool start);
    // The stroke array `path` of InkList, or null.
    SDF::Obj* FindStroke(uint32_t path) const;
};

} // namespace plx::PDF::Annots
