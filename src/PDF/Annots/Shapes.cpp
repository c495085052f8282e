/*
 * Holds the drawing of squares and circles together with the style and the rectangle mapping for
 * geometric kinds. Both classes pass through one routine that differs only in the path it builds.
 * That routine fixes the geometry, opens a frame, adds the path, applies the style and writes. The
 * mapping is separate from drawing and may store a changed border in the annotation.
 */
#include "PDF/Annots/Shapes.h"

#include <cmath>

#include "PDF/Annots/AnnotsUtil.h"
#include "PDF/Annots/AppearanceFrame.h"
#include "PDF/Annots/Markup.h"
#include "PDF/ColorSpace.h"
#include "PDF/Content/ElementBuilderImpl.h"
#include "PDF/Content/GState.h"

namespace plx::PDF::Annots::ShapeStyle {

namespace {

// Both sides must exceed w: 10 by 3 fails for a width of 3, since an inset of 1.5 from each edge
// would leave no height.
bool LargerThan(const Rect& r, double w) {
    return r.x2 - r.x1 > w && r.y2 - r.y1 > w;
}

} // namespace

void Apply(GState& gs, const Markup& annot, const Annot::BorderStyle& border, bool interior) {
    gs.SetLineWidth(border.width);
    gs.SetDashPattern(border.dash, 0);
    // Without this flag the fill colour and its space stay as gs has them, though the fill opacity
    // is still set.
    if (interior) {
        gs.SetFillColorSpace(annot.GetInteriorColorSpace());
        gs.SetFillColor(annot.GetInteriorColor());
    }
    gs.SetStrokeColorSpace(annotdetail::DeviceColorSpace(annot.GetColorCompNum()));
    gs.SetStrokeColor(annot.GetColor());
    const double opacity = annot.GetOpacity();
    gs.SetStrokeOpacity(opacity);
    gs.SetFillOpacity(opacity);
}

RectMapping InsideBorder(Annot& annot, Rect old_rect, Rect new_rect) {
    old_rect.Normalize();
    new_rect.Normalize();
    Annot::BorderStyle border = annot.GetBorderStyle();
    double w = border.width;
    // Decides the border before the old rectangle is handled, so that both are inset by the same
    // width.
    if (LargerThan(new_rect, w)) {
        new_rect.Inflate(-w / 2);
    } else {
        border.width = w = 0;
        // The border was read into a local copy, so the zero width has to be stored back.
        annot.SetBorderStyle(border);
    }
    if (LargerThan(old_rect, w)) old_rect.Inflate(-w / 2);
    return RectMapping(old_rect, new_rect);
}

} // namespace plx::PDF::Annots::ShapeStyle

namespace plx::PDF::Annots {

void RefreshShapeAppearance(Markup& annot, bool ellipse) {
    if (!annot.IsValid()) return;
    const Annot::BorderStyle border = annot.GetBorderStyle();
    const double w = border.width;
    const Rect content = annot.GetContentRect();
    Rect rect = annot.GetRect();
    Rect shape = content;
    // A content rectangle that differs from Rect is drawn unchanged, and Rect is left alone.
    if (content.Equals(rect)) {
        if (rect.x2 - rect.x1 > w && rect.y2 - rect.y1 > w) {
            shape.Inflate(-w / 2);
        } else {
            // A border of 6 on a Rect of 4 by 20 adds 3 on each side and gives 10 by 26, with the
            // shape still 4 by 20.
            rect.Inflate(w / 2);
            annot.SetRect(rect);
        }
    }

    AppearanceFrame frame(annot);
    ElementBuilderImpl& path = frame.BeginPath();
    const double width = std::fabs(shape.x2 - shape.x1), height = std::fabs(shape.y2 - shape.y1);
    if (ellipse) {
        // The path must start where the arc does, at the right end of the horizontal axis; the
        // sweep of 360 returns there.
        path.MoveTo(shape.x1 + width, (shape.y1 + shape.y2) / 2);
        frame.Builder().PathArcTo(shape.x1, shape.y1, width, height, 0, 360);
    } else {
        path.Rect(shape.x1, shape.y1, width, height);
    }
    path.ClosePath();
    ShapeStyle::Apply(*path.GetGState(), annot, border, true);
    // A missing C or IC turns off its own part only, so the shape may be just stroked or just
    // filled.
    frame.WritePath(annot.GetColorCompNum() > 0, annot.GetInteriorColorCompNum() > 0);
    frame.Finish();
}

void Square::RefreshAppearanceImpl() {
    RefreshShapeAppearance(*this, false);
}

void Circle::RefreshAppearanceImpl() {
    RefreshShapeAppearance(*this, true);
}

} // namespace plx::PDF::Annots
