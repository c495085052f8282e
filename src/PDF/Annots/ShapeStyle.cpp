/*
 * Gives geometric annotations a common drawing style and a mapping for their points when the
 * rectangle changes. The mapping can also change the annotation's border.
 */
#include "PDF/Annots/ShapeStyle.h"

#include "PDF/Annots/AnnotsUtil.h"
#include "PDF/Annots/Markup.h"
#include "PDF/ColorSpace.h"
#include "PDF/GState.h"

namespace plx::PDF::Annots::ShapeStyle {

namespace {

// Strict, so a side exactly as long as the border is wide does not count as larger; its inset
// would leave no length.
bool LargerThan(const Rect& r, double w) {
    return r.x2 - r.x1 > w && r.y2 - r.y1 > w;
}

} // namespace

void Apply(GState& gs, const Markup& annot, const Annot::BorderStyle& border, bool interior) {
    gs.SetLineWidth(border.width);
    gs.SetDashPattern(border.dash, 0);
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
    // The new rectangle is tested first because it decides the width that the old one is inset by.
    if (LargerThan(new_rect, w)) {
        new_rect.Inflate(-w / 2);
    } else {
        // With w at 0, the inset of the old rectangle below changes nothing.
        border.width = w = 0;
        annot.SetBorderStyle(border);
    }
    if (LargerThan(old_rect, w)) old_rect.Inflate(-w / 2);
    // With a border of 4, widths 100 and 200 become 96 and 196, so x scales by 196/96.
    return RectMapping(old_rect, new_rect);
}

} // namespace plx::PDF::Annots::ShapeStyle
