/*
 * Keeps a link's quadrilaterals, its rectangle and its border in step. Reading falls back to a
 * region derived from the rectangle and border, so the drawing loop needs no separate case for a
 * link without QuadPoints. Changing the rectangle carries stored quadrilaterals along, while
 * drawing works the other way and grows the rectangle to the strokes.
 */
#include "PDF/Annots/Link.h"

#include <algorithm>
#include <cmath>

#include "PDF/Annots/AnnotsUtil.h"
#include "PDF/Annots/AppearanceFrame.h"
#include "PDF/Annots/RectMapping.h"
#include "PDF/Content/ElementBuilderImpl.h"
#include "PDF/Content/GState.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Annots {

int32_t Link::GetQuadPointCount() const {
    PLX_ANNOT_VERIFY_VALID();
    return annotdetail::GetQuadCount(mp_dict);
}

QuadPoint Link::GetQuadPoint(int32_t index) const {
    PLX_ANNOT_VERIFY_VALID();
    double c[8];
    if (annotdetail::ReadQuad(mp_dict, index, c))
        return QuadPoint{{c[0], c[1]}, {c[2], c[3]}, {c[4], c[5]}, {c[6], c[7]}};
    const Rect r = GetRect();
    const double d = GetBorderStyle().width / 2;
    // Corners run from the lower left along the bottom edge and round, so p1 to p2 is the edge
    // that the underline style strokes.
    return QuadPoint{
        {r.x1 + d, r.y1 + d}, {r.x2 - d, r.y1 + d}, {r.x2 - d, r.y2 - d}, {r.x1 + d, r.y2 - d}};
}

void Link::SetQuadPoint(int32_t index, const QuadPoint& quad) {
    PLX_ANNOT_VERIFY_VALID();
    annotdetail::WriteQuad(mp_dict, index, quad);
}

void Link::ChangeRectImpl(const Rect& rect) {
    PLX_ANNOT_VERIFY_VALID();
    if (!mp_dict->FindObj(SDF::e_QuadPoints)) {
        SetRect(rect);
        return;
    }
    Rect old_rect = GetRect();
    BorderStyle bs = GetBorderStyle();
    Rect new_rect(rect.x1, rect.y1, rect.x2, rect.y2);
    new_rect.Normalize();
    // The border is dropped before the old rectangle is inset, so in this case the inset below is
    // zero as well.
    if (new_rect.x2 - new_rect.x1 <= bs.width || new_rect.y2 - new_rect.y1 <= bs.width) {
        bs.width = 0;
        SetBorderStyle(bs);
    }
    // An old rectangle no larger than the border is left whole, because the inset would turn it
    // inside out.
    if (old_rect.x2 - old_rect.x1 > bs.width && old_rect.y2 - old_rect.y1 > bs.width)
        old_rect.Inflate(-bs.width / 2);
    // The quadrilaterals go onto the new rectangle as given (its first corner is the
    // origin of the mapping even when it is not the lower left).
    const RectMapping mapping(old_rect, rect);
    for (int32_t i = 0; i < GetQuadPointCount(); ++i) {
        const QuadPoint q = GetQuadPoint(i);
        SetQuadPoint(i, QuadPoint{mapping.Map(q.p1), mapping.Map(q.p2), mapping.Map(q.p3),
                                  mapping.Map(q.p4)});
    }
    // Stored last: GetQuadPoint may fall back to the rectangle, and during the loop that must
    // still be the old one.
    SetRect(rect);
}

void Link::RefreshAppearanceImpl() {
    PLX_ANNOT_VERIFY_VALID();
    const BorderStyle bs = GetBorderStyle();
    if (bs.width == 0) return;
    AppearanceFrame frame(*this);
    GState& gs = frame.BeginState();
    gs.SetLineWidth(bs.width);
    gs.SetDashPattern(bs.dash, 0);
    gs.SetStrokeColorSpace(annotdetail::DeviceColorSpace(GetColorCompNum()));
    gs.SetStrokeColor(GetColor());
    frame.WriteState();

    // A stroke reaches half its width beyond the path, with a minimum of 0.5: width 3 gives 1.5,
    // width 0.4 gives 0.5.
    const double grow = std::max(bs.width / 2, 0.5);
    const bool underline = bs.style == BorderStyle::e_underline;
    for (int32_t i = 0; i < GetQuadPointCount(); ++i) {
        const QuadPoint q = GetQuadPoint(i);
        ElementBuilderImpl& path = frame.BeginPath();
        path.MoveTo(q.p1.x, q.p1.y);
        path.LineTo(q.p2.x, q.p2.y);
        Rect used(std::min(q.p1.x, q.p2.x), std::min(q.p1.y, q.p2.y), std::max(q.p1.x, q.p2.x),
                  std::max(q.p1.y, q.p2.y));
        if (!underline) {
            path.LineTo(q.p3.x, q.p3.y);
            path.LineTo(q.p4.x, q.p4.y);
            used.UnionRect(Rect(std::min(q.p3.x, q.p4.x), std::min(q.p3.y, q.p4.y),
                                std::max(q.p3.x, q.p4.x), std::max(q.p3.y, q.p4.y)));
        }
        path.ClosePath();
        frame.WritePath(true, false);

        used.Inflate(grow);
        // Read again on each pass, since an earlier quadrilateral may have grown it. SetRect is
        // skipped when nothing grows, as with a region derived from the rectangle at width 3:
        // inset by 1.5, then grown by 1.5.
        const Rect current = GetRect();
        Rect grown = current;
        grown.UnionRect(used);
        if (!grown.Equals(current)) SetRect(grown);
    }
    frame.Finish();
}

} // namespace plx::PDF::Annots
