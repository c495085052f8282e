/*
 * Reads, edits, rescales and draws freehand strokes, with the annotation's dictionary as the only
 * store: no point is cached between calls. The accessors look the stroke up afresh each time, and
 * both the rescaling and the drawing go through them, so malformed entries are treated alike
 * everywhere. Drawing writes the shared graphics state once, then one path per stroke, and finally
 * settles Rect, in a way that depends on the smoothing flag. The eraser helpers convert types and
 * pass the work to InkGeometry.
 */
#include "PDF/Annots/Ink.h"

#include <cmath>

#include "Common/AlmostEqual.h"
#include "PDF/Annots/AnnotsUtil.h"
#include "PDF/Annots/AppearanceFrame.h"
#include "PDF/Annots/InkGeometry.h"
#include "PDF/Annots/Shapes.h"
#include "PDF/Content/ElementBuilderImpl.h"
#include "PDF/Content/ElementWriterImpl.h"
#include "PDF/Content/GState.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Annots {

namespace {

constexpr double kSmoothingError = 4.0; // squared: strokes stay within 2 units
constexpr double kDotRadius = 0.01;

// Keeps the corner order p1 to p4, because InkGeometry takes successive entries as the edges and
// relies on their turning direction.
InkGeometry::Quad ToQuad(const QuadPoint& q) {
    return {Vec2(q.p1), Vec2(q.p2), Vec2(q.p3), Vec2(q.p4)};
}

// An InkList of another type counts as missing, so readers see no strokes and SetPoint puts a new
// array in its place.
SDF::Obj* FindInkList(const SDF::Obj* dict) {
    SDF::Obj* list = dict->FindObj(SDF::e_InkList);
    return list && list->IsArray() ? list : nullptr;
}

// A dot that round caps make visible: a tiny closed circle around the point.
void AddDot(ElementBuilder& builder, Vec2 p) {
    // The path starts at angle 0 of the circle, (x + 0.01, y), where the arc begins, so no
    // connecting line is added. The visible size of the dot comes from the line width.
    builder.GetElement().MoveTo(p.x + kDotRadius, p.y);
    builder.PathArcTo(p.x - kDotRadius, p.y - kDotRadius, 2 * kDotRadius, 2 * kDotRadius, 0, 360);
    builder.GetElement().ClosePath();
}

// The box must already hold a point of the stroke; starting from a zero rectangle would pull in
// the origin.
void Include(Rect& box, Vec2 p) {
    box.x1 = std::fmin(box.x1, p.x);
    box.y1 = std::fmin(box.y1, p.y);
    box.x2 = std::fmax(box.x2, p.x);
    box.y2 = std::fmax(box.y2, p.y);
}

} // namespace

// Gives null for an index past the end and for an entry that is not an array, which lets
// GetPointCount answer 0 and GetPoint (0, 0) without checks of their own.
SDF::Obj* Ink::FindStroke(uint32_t path) const {
    const SDF::Obj* list = FindInkList(mp_dict);
    if (!list || path >= list->Size()) return nullptr;
    SDF::Obj* stroke = list->GetAt(path);
    return stroke->IsArray() ? stroke : nullptr;
}

uint32_t Ink::GetPathCount() const {
    PLX_ANNOT_VERIFY_VALID();
    const SDF::Obj* list = FindInkList(mp_dict);
    return list ? static_cast<uint32_t>(list->Size()) : 0;
}

uint32_t Ink::GetPointCount(uint32_t path) const {
    PLX_ANNOT_VERIFY_VALID();
    const SDF::Obj* stroke = FindStroke(path);
    return stroke ? static_cast<uint32_t>(stroke->Size() / 2) : 0;
}

Point Ink::GetPoint(uint32_t path, uint32_t point) const {
    PLX_ANNOT_VERIFY_VALID();
    const SDF::Obj* stroke = FindStroke(path);
    // Widened before doubling, so that a large index does not wrap at 32 bits where size_t is
    // wider.
    const size_t at = size_t(point) * 2;
    if (!stroke || at >= stroke->Size()) return Point{0, 0};
    return Point{stroke->GetAt(at)->GetNumber(), stroke->GetAt(at + 1)->GetNumber()};
}

void Ink::SetPoint(uint32_t path, uint32_t point, const Point& p) {
    PLX_ANNOT_VERIFY_VALID();
    SDF::Obj* list = FindInkList(mp_dict);
    // With no InkList, SetPoint(2, 1, p) makes three strokes; the third is filled with zeros to
    // four numbers and ends up as 0 0 p.x p.y.
    if (!list) list = mp_dict->PutArray(SDF::e_InkList);
    while (list->Size() <= path) list->PushBackArray();
    SDF::Obj* stroke = list->GetAt(path);
    // The insertion moves the entry that was here, and those after it, up by one index.
    if (!stroke->IsArray()) stroke = list->InsertArray(path);
    const size_t at = size_t(point) * 2;
    while (stroke->Size() < at + 2) stroke->PushBackNumber(0);
    stroke->GetAt(at)->SetNumber(p.x);
    stroke->GetAt(at + 1)->SetNumber(p.y);
    ExpandRectToPoint(p.x, p.y);
}

bool Ink::GetSmoothing() const {
    PLX_ANNOT_VERIFY_VALID();
    const SDF::Obj* mk = mp_dict->FindObj(SDF::e_MK);
    if (!mk || !mk->IsDict()) return true;
    const SDF::Obj* smooth = mk->FindObj(SDF::Name("__smooth_with_bezier_curve"));
    // A missing entry and one that is not a boolean both leave smoothing on.
    return !(smooth && smooth->IsBool() && !smooth->GetBool());
}

double Ink::CrossProduct(const Point& p1, const Point& p2, const Point& p3) {
    return InkGeometry::CrossProduct(p1, p2, p3);
}

bool Ink::IsPointInQuad(const QuadPoint& quad, const Point& p) {
    return InkGeometry::IsPointInQuad(ToQuad(quad), p);
}

void Ink::GetRectangleCoordinates(std::vector<Point>& out, const Point& p, const Point& q,
                                  double half_width) const {
    PLX_ANNOT_VERIFY_VALID();
    const auto corners = InkGeometry::RectangleAround(p, q, half_width);
    out.assign(corners.begin(), corners.end());
}

Point Ink::ExtendEndPointByLength(const Point& p, const Point& q, double length,
                                  int32_t direction) const {
    PLX_ANNOT_VERIFY_VALID();
    return InkGeometry::ExtendEndPointByLength(p, q, length, direction);
}

void Ink::GetSegmentCrossings(std::vector<Point>& out, const Point& a, const Point& b,
                              const QuadPoint& quad) {
    const auto crossings = InkGeometry::SegmentCrossings(a, b, ToQuad(quad));
    out.assign(crossings.begin(), crossings.end());
}

Point Ink::GetNearestCrossing(const Point& a, const Point& x, const Point& guard,
                              const QuadPoint& quad) {
    return InkGeometry::NearestCrossing(a, x, guard, ToQuad(quad));
}

Rect Ink::GetPointsRect(const Point& p, const Point& q) {
    return InkGeometry::PointsRect(p, q);
}

void Ink::GroupConsecutive(const std::vector<uint32_t>& values,
                           std::vector<std::vector<uint32_t>>& out) {
    InkGeometry::GroupConsecutive(values, out);
}

void Ink::ChangeRectImpl(const Rect& rect) {
    if (!IsValid()) return;
    // Read before the base class stores the new rectangle, since the mapping needs both.
    const Rect old_rect = GetRect();
    Markup::ChangeRectImpl(rect);
    const RectMapping mapping = ShapeStyle::InsideBorder(*this, old_rect, rect);
    const uint32_t paths = GetPathCount();
    for (uint32_t i = 0; i < paths; ++i) {
        // An entry that is not an array counts 0 points, so SetPoint is not reached for it and
        // cannot insert a stroke while the loop runs. The odd last number of a stroke is left as
        // it is.
        const uint32_t n = GetPointCount(i);
        for (uint32_t j = 0; j < n; ++j) SetPoint(i, j, mapping.Map(GetPoint(i, j)));
    }
}

void Ink::RefreshAppearanceImpl() {
    // Returns before the frame is made, so an annotation without strokes keeps the appearance it
    // has.
    if (!IsValid() || GetPathCount() == 0) return;
    AppearanceFrame frame(*this);
    ElementBuilderImpl& el = frame.Element();
    ElementWriterImpl& writer = frame.Writer().GetImpl();
    const BorderStyle border = GetBorderStyle();
    const double w = border.width;

    GState& gs = frame.BeginState();
    // Without a colour the strokes are not painted, yet the paths are still built and Rect is
    // still updated.
    el.SetPathStroke(GetColorCompNum() > 0);
    el.SetPathFill(false);
    ShapeStyle::Apply(gs, *this, border, false);
    // Set after Apply, so that the round cap and join hold whatever Apply chose.
    gs.SetLineCap(1);
    gs.SetLineJoin(1);
    frame.WriteState();

    const bool smooth = GetSmoothing();
    // Zero area marks a union that has not begun. The first box replaces it, because a union with
    // (0, 0, 0, 0) would stretch Rect to the origin.
    Rect all(0, 0, 0, 0);
    bool any = false;
    std::vector<Vec2> points;
    std::vector<CubicSegment> segments;
    const uint32_t paths = GetPathCount();
    for (uint32_t i = 0; i < paths; ++i) {
        const uint32_t n = GetPointCount(i);
        if (n == 0) continue;
        points.clear();
        for (uint32_t j = 0; j < n; ++j) points.push_back(GetPoint(i, j));
        frame.BeginPath();
        Rect box(points[0].x, points[0].y, points[0].x, points[0].y);
        if (n == 1) {
            AddDot(frame.Builder(), points[0]);
        } else if (!smooth) {
            el.MoveTo(points[0].x, points[0].y);
            for (uint32_t j = 1; j < n; ++j) {
                el.LineTo(points[j].x, points[j].y);
                Include(box, points[j]);
            }
        } else {
            segments.clear();
            FitBezierCurves(points, kSmoothingError, segments);
            // Needs at least one fitted segment. Only the first start point is moved to; each
            // later curve goes on from the previous end, so s[0] of later segments is not written.
            el.MoveTo(segments[0][0].x, segments[0][0].y);
            for (const CubicSegment& s : segments) {
                el.CurveTo(s[1].x, s[1].y, s[2].x, s[2].y, s[3].x, s[3].y);
                // A Bezier curve stays within the hull of its four control points, so including
                // them all bounds the curve, though the box may be larger than the curve itself.
                for (const Vec2& p : s) Include(box, p);
            }
        }
        el.MarkReady();
        if (smooth) {
            // The extra 0.5 gives even a dot a box with area, which the zero test below depends
            // on. With width 1, a dot at (100, 100) gives (99, 99, 101, 101).
            box.Inflate(w / 2 + 0.5);
            if (Common::AlmostEqual(std::fabs(all.x2 - all.x1) * std::fabs(all.y2 - all.y1), 0))
                all = box;
            else
                all.UnionRect(box);
            any = true;
        } else {
            // Without smoothing each box is added to Rect at once, so the old rectangle remains
            // part of the result; with smoothing the union replaces it after the loop.
            box.Inflate(w / 2);
            ExpandRect(box);
        }
        writer.WriteElement(el);
    }
    // Strokes without a single point give no box: the rectangle is then kept rather than
    // replaced by an empty one.
    if (smooth && any) {
        SetRect(all);
        ExpandRect(all);
    }
    frame.Finish();
}

} // namespace plx::PDF::Annots
