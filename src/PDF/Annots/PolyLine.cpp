/*
 * Stores a chain of vertices as a flat array of numbers and draws it in up to three parts.
 * SetVertex is the path by which the constructor and ChangeRectImpl store points, so Rect grows
 * with them. For drawing, the shared state is written first, then the first and last segments go
 * through DrawLineEnding, and the vertices between them form one further path. Rect is expanded
 * after each part.
 */
#include "PDF/Annots/PolyLine.h"

#include <algorithm>
#include <vector>

#include "PDF/Annots/AppearanceFrame.h"
#include "PDF/Annots/Shapes.h"
#include "PDF/Annots/Vec2.h"
#include "PDF/Content/ElementBuilderImpl.h"
#include "PDF/Content/ElementWriterImpl.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Annots {

namespace {

constexpr const char* kVertices = "Vertices";

SDF::Obj* FindVertices(const SDF::Obj* dict) {
    SDF::Obj* v = dict->FindObj(SDF::Name(kVertices));
    // Another kind of object counts as missing, so SetVertex puts a new array in its place.
    return v && v->IsArray() ? v : nullptr;
}

} // namespace

PolyLine::PolyLine(SDF::Obj* dict) : Line(dict) {
    if (IsValid() && !mp_dict->FindObj(SDF::Name(kVertices))) SetVertex(0, Point{0, 0});
}

uint32_t PolyLine::GetVertexCount() const {
    PLX_ANNOT_VERIFY_VALID();
    const SDF::Obj* v = FindVertices(mp_dict);
    return v ? static_cast<uint32_t>(v->Size() / 2) : 0;
}

Point PolyLine::GetVertex(uint32_t index) const {
    PLX_ANNOT_VERIFY_VALID();
    const SDF::Obj* v = FindVertices(mp_dict);
    // Widened before doubling, so that where size_t has 64 bits a large index cannot wrap round to
    // a low entry.
    const size_t at = size_t(index) * 2;
    // A trailing odd number is no vertex: with 5 entries, index 2 needs entries 4 and 5 and
    // raises.
    if (!v || at + 1 >= v->Size())
        PLX_RAISE("%s", "PolyLine::GetVertex(): vertex index out of bounds.");
    return Point{v->GetAt(at)->GetNumber(), v->GetAt(at + 1)->GetNumber()};
}

void PolyLine::SetVertex(uint32_t index, const Point& p) {
    PLX_ANNOT_VERIFY_VALID();
    SDF::Obj* v = FindVertices(mp_dict);
    if (!v) v = mp_dict->PutArray(kVertices);
    const size_t at = size_t(index) * 2;
    while (v->Size() < at + 2) v->PushBackNumber(0);
    v->GetAt(at)->SetNumber(p.x);
    v->GetAt(at + 1)->SetNumber(p.y);
    ExpandRectToPoint(p.x, p.y);
}

void PolyLine::ChangeRectImpl(const Rect& rect) {
    PLX_ANNOT_VERIFY_VALID();
    const uint32_t n = GetVertexCount();
    if (n < 1) return;
    const Rect old_rect = GetRect();
    // Calls Markup's version directly, passing over Line's, which would map the points of L. It
    // stores the new rectangle, so the old one has to be read before it.
    Markup::ChangeRectImpl(rect);
    const RectMapping mapping = ShapeStyle::InsideBorder(*this, old_rect, rect);
    for (uint32_t i = 0; i < n; ++i) SetVertex(i, mapping.Map(GetVertex(i)));
}

void PolyLine::WriteSharedState(AppearanceFrame& frame) {
    GState& gs = frame.BeginState();
    ElementBuilderImpl& el = frame.Element();
    el.SetPathStroke(GetColorCompNum() > 0);
    el.SetPathFill(GetInteriorColorCompNum() > 0);
    // DrawLineEnding changes the fill and stroke flags but not this rule, so it holds for the
    // endings too.
    el.SetWindingFill(true);
    ShapeStyle::Apply(gs, *this, GetBorderStyle(), true);
    frame.WriteState();
}

void PolyLine::RefreshAppearanceImpl() {
    if (!IsValid()) return;
    const uint32_t n = GetVertexCount();
    if (n < 2) return;
    AppearanceFrame frame(*this);
    const double w = GetBorderStyle().width;
    const bool fill = GetInteriorColorCompNum() > 0;
    WriteSharedState(frame);

    const Vec2 first = GetVertex(0), last = GetVertex(n - 1);
    Vec2 second = GetVertex(1), before_last = GetVertex(n - 2);
    // A single segment is split at its middle, and each ending draws its own half: (0, 0) to (100,
    // 0) is drawn from (50, 0) outwards both ways.
    if (n == 2) second = before_last = (first + last) / 2.0;
    ElementWriterImpl& writer = frame.Writer().GetImpl();
    // The outer vertex is passed as the end point, so the shape sits there and faces away from the
    // chain.
    ExpandRect(DrawLineEnding(second, first, w, GetStartStyle(), frame.Builder(), writer, fill));
    ExpandRect(DrawLineEnding(before_last, last, w, GetEndStyle(), frame.Builder(), writer, fill));

    // With three vertices both endings start at the middle one and cover the whole chain. With
    // four, this path is the single segment from vertex 1 to vertex 2.
    if (n >= 4) {
        ElementBuilderImpl& path = frame.BeginPath();
        path.MoveTo(second.x, second.y);
        // The endings' boxes already hold the first and last segments.
        Rect box(first.x, first.y, last.x, last.y);
        for (uint32_t i = 2; i <= n - 2; ++i) {
            const Point v = GetVertex(i);
            path.LineTo(v.x, v.y);
            box.x1 = std::min(box.x1, v.x);
            box.y1 = std::min(box.y1, v.y);
            box.x2 = std::max(box.x2, v.x);
            box.y2 = std::max(box.y2, v.y);
        }
        // The stroke reaches half the border width beyond the vertices.
        box.Inflate(w / 2);
        ExpandRect(box);
        // Stroked like the endings, and filled as the last of them left the builder.
        path.MarkReady();
        writer.WriteElement(path);
    }
    frame.Finish();
}

} // namespace plx::PDF::Annots
