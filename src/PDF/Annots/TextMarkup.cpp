/*
 * Reads, writes and remaps the quadrilaterals of a text markup, and strokes one path for each of
 * them. StrokeQuads passes on the corners as GetQuadPoint orders them, so for the usual corner
 * order a shape finds the bottom edge at p1 to p2. Each write through SetQuadPoint also widens
 * Rect; ChangeRectImpl therefore sets the rectangle first and the mapped corners afterwards.
 */
#include "PDF/Annots/TextMarkup.h"

#include <vector>

#include "Common/Quad.h"
#include "PDF/Annots/AnnotsUtil.h"
#include "PDF/Annots/AppearanceFrame.h"
#include "PDF/ElementBuilderImpl.h"
#include "PDF/Annots/RectMapping.h"
#include "PDF/ColorSpace.h"
#include "PDF/GState.h"
#include "SDF/Name.h"
#include "SDF/Obj.h"

namespace plx::PDF::Annots {

int32_t TextMarkup::GetQuadPointCount() const {
    PLX_ANNOT_VERIFY_VALID();
    return annotdetail::GetQuadCount(mp_dict);
}

QuadPoint TextMarkup::GetQuadPoint(int32_t index) const {
    PLX_ANNOT_VERIFY_VALID();
    // Stored corners (0,10), (50,10), (0,0), (50,0) have crossing edges (50,10)-(0,0) and
    // (50,0)-(0,10), so the result is (0,0), (50,0), (50,10), (0,10).
    double c[8];
    if (!annotdetail::ReadQuad(mp_dict, index, c)) {
        const Rect r = GetRect();
        return QuadPoint{{r.x1, r.y1}, {r.x2, r.y1}, {r.x2, r.y2}, {r.x1, r.y2}};
    }
    // Files mostly store the corners upper-left, upper-right, lower-left, lower-right; the
    // edges 2-3 and 4-1 then cross, and the corners are put counter-clockwise.
    if (Common::SegmentsIntersect(c + 2, c + 4, c + 6, c + 0))
        return QuadPoint{{c[4], c[5]}, {c[6], c[7]}, {c[2], c[3]}, {c[0], c[1]}};
    return QuadPoint{{c[0], c[1]}, {c[2], c[3]}, {c[4], c[5]}, {c[6], c[7]}};
}

void TextMarkup::SetQuadPoint(int32_t index, const QuadPoint& quad) {
    PLX_ANNOT_VERIFY_VALID();
    annotdetail::WriteQuad(mp_dict, index, quad);
    for (const Point& p : {quad.p1, quad.p2, quad.p3, quad.p4}) ExpandRectToPoint(p.x, p.y);
}

void TextMarkup::ChangeRectImpl(const Rect& rect) {
    PLX_ANNOT_VERIFY_VALID();
    const Rect old_rect = GetRect();
    // The quadrilaterals are read before the rectangle changes: without QuadPoints the one
    // quadrilateral is the rectangle, which must be the old one to be mapped.
    std::vector<QuadPoint> quads;
    for (int32_t i = 0; i < GetQuadPointCount(); ++i) quads.push_back(GetQuadPoint(i));
    Markup::ChangeRectImpl(rect);
    Rect new_rect(rect.x1, rect.y1, rect.x2, rect.y2);
    new_rect.Normalize();
    const RectMapping mapping(old_rect, new_rect);
    for (size_t i = 0; i < quads.size(); ++i) {
        const QuadPoint& q = quads[i];
        // A mapped corner that falls outside the new rectangle makes SetQuadPoint grow Rect past
        // the one asked for.
        SetQuadPoint(static_cast<int32_t>(i), QuadPoint{mapping.Map(q.p1), mapping.Map(q.p2),
                                                        mapping.Map(q.p3), mapping.Map(q.p4)});
    }
}

void TextMarkup::StrokeQuads(QuadShape shape, bool grow) {
    const BorderStyle bs = GetBorderStyle();
    AppearanceFrame frame(*this);
    GState& gs = frame.BeginState();
    gs.SetLineWidth(bs.width);
    gs.SetDashPattern(bs.dash, 0);
    gs.SetStrokeColorSpace(annotdetail::DeviceColorSpace(GetColorCompNum()));
    gs.SetStrokeColor(GetColor());
    gs.SetStrokeOpacity(GetOpacity());
    // Written once, before the first path, so all the quadrilaterals are stroked with the same
    // state.
    frame.WriteState();
    const int32_t count = GetQuadPointCount();
    for (int32_t i = 0; i < count; ++i) {
        shape(frame.BeginPath(), GetQuadPoint(i));
        const Rect box = frame.WritePath(true, false);
        if (grow) ExpandRect(box);
    }
    frame.Finish();
}

} // namespace plx::PDF::Annots
