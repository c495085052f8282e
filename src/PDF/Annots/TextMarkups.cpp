#include "PDF/Annots/TextMarkups.h"

#include <cmath>
#include <vector>

#include "Common/Quad.h"
#include "PDF/Annots/AnnotsUtil.h"
#include "PDF/Annots/AppearanceFrame.h"
#include "PDF/Annots/RectMapping.h"
#include "PDF/ColorSpace.h"
#include "PDF/Content/BlendMode.h"
#include "PDF/Content/ElementBuilderImpl.h"
#include "PDF/Content/GState.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Annots {

int32_t TextMarkup::GetQuadPointCount() const {
    PLX_ANNOT_VERIFY_VALID();
    return annotdetail::GetQuadCount(mp_dict);
}

QuadPoint TextMarkup::GetQuadPoint(int32_t index) const {
    PLX_ANNOT_VERIFY_VALID();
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
    frame.WriteState();
    const int32_t count = GetQuadPointCount();
    for (int32_t i = 0; i < count; ++i) {
        shape(frame.BeginPath(), GetQuadPoint(i));
        const Rect box = frame.WritePath(true, false);
        if (grow) ExpandRect(box);
    }
    frame.Finish();
}

void Highlight::RefreshAppearanceImpl() {
    PLX_ANNOT_VERIFY_VALID();
    AppearanceFrame frame(*this);
    GState& gs = frame.BeginState();
    const int32_t count = GetColorCompNum();
    if (count == 0) {
        gs.SetFillColorSpace(ColorSpace::CreateDeviceRGB());
        ColorValue yellow;
        yellow[0] = yellow[1] = 1;
        gs.SetFillColor(yellow);
    } else {
        gs.SetFillColorSpace(annotdetail::DeviceColorSpace(count));
        gs.SetFillColor(GetColor());
    }
    gs.SetStrokeOpacity(GetOpacity());
    gs.SetFillOpacity(GetOpacity());
    gs.SetBlendMode(e_bl_multiply);
    frame.WriteState();
    for (int32_t i = 0; i < GetQuadPointCount(); ++i) {
        const QuadPoint q = GetQuadPoint(i);
        ElementBuilderImpl& path = frame.BeginPath();
        path.MoveTo(q.p1.x, q.p1.y);
        for (const Point& p : {q.p1, q.p2, q.p3, q.p4}) path.LineTo(p.x, p.y);
        path.ClosePath();
        frame.WritePath(false, true);
    }
    frame.Finish();
}

void Underline::RefreshAppearanceImpl() {
    PLX_ANNOT_VERIFY_VALID();
    StrokeQuads(
        [](ElementBuilderImpl& path, const QuadPoint& q) {
            path.MoveTo(q.p1.x, q.p1.y);
            path.LineTo(q.p2.x, q.p2.y);
        },
        true);
}

void StrikeOut::RefreshAppearanceImpl() {
    if (!IsValid()) return;
    StrokeQuads(
        [](ElementBuilderImpl& path, const QuadPoint& q) {
            path.MoveTo((q.p1.x + q.p4.x) / 2, (q.p1.y + q.p4.y) / 2);
            path.LineTo((q.p2.x + q.p3.x) / 2, (q.p2.y + q.p3.y) / 2);
        },
        false);
}

namespace {

// Arches along one quadrilateral at most: the count follows the ratio of the baseline's
// length to the height, which a file can make as large as it likes.
constexpr double kMaxArches = 10000;
// The angle constant of the arches' control points, as the waves have always been drawn.
constexpr double kPi = 3.1415926;

// Builds the wave along the quadrilateral's bottom edge, p1 -> p2, into `path`.
void AddWave(ElementBuilderImpl& path, const QuadPoint& quad) {
    const Point& p1 = quad.p1;
    const Point& p2 = quad.p2;
    const double height = std::hypot(quad.p3.x - p2.x, quad.p3.y - p2.y);
    const double length = std::hypot(p2.x - p1.x, p2.y - p1.y);
    const double angle = std::atan2(p2.y - p1.y, p2.x - p1.x);
    path.MoveTo(p1.x, p1.y);
    double n = std::ceil(length / (height / 5));
    if (!std::isfinite(n)) {
        // No height: the arches would have no length; the wave flattens into the baseline.
        path.LineTo(p2.x, p2.y);
        return;
    }
    if (n < 2) n = 2;
    if (n > kMaxArches) n = kMaxArches;
    const double step = length / n;
    const double dx = std::cos(angle), dy = std::sin(angle);
    double sign = -1;
    for (double j = 0; j < n - 0.1; ++j) {
        const double bx = p1.x + j * step * dx, by = p1.y + j * step * dy;
        const double ex = p1.x + (j + 1) * step * dx, ey = p1.y + (j + 1) * step * dy;
        const double a1 = sign * kPi * 0.25 + angle;
        const double a2 = sign * kPi * 3 * 0.25 + angle;
        path.CurveTo(bx + std::cos(a1) * step * 0.5, by + std::sin(a1) * step * 0.5,
                     ex + std::cos(a2) * step * 0.5, ey + std::sin(a2) * step * 0.5, ex, ey);
        sign = -sign;
    }
}

} // namespace

void Squiggly::RefreshAppearanceImpl() {
    PLX_ANNOT_VERIFY_VALID();
    StrokeQuads(AddWave, true);
}

} // namespace plx::PDF::Annots
