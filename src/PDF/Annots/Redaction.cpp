/*
 * Draws the mark of a redaction as one rectangle, filled and stroked in a single write, with
 * colours in device RGB.
 */
#include "PDF/Annots/Redaction.h"

#include <algorithm>
#include <cmath>

#include "PDF/Annots/AppearanceFrame.h"
#include "PDF/ColorSpace.h"
#include "PDF/Content/ElementBuilderImpl.h"
#include "PDF/Content/GState.h"

namespace plx::PDF::Annots {

void Redaction::RefreshAppearanceImpl() {
    if (!IsValid()) return;
    ColorValue outline;
    // Red stands only while C has no components; otherwise the whole value is replaced.
    outline[0] = 1;
    if (GetColorCompNum() >= 1) outline = GetColorAsRGB();

    AppearanceFrame frame(*this);
    const Rect r = GetRect();
    ElementBuilderImpl& path = frame.BeginPath();
    // Half the line width of 1 is taken off each side: from 0 to 100 the path starts at 0.5 and is
    // 99 wide, so the stroke ends on Rect.
    path.Rect(r.x1 + 0.5, r.y1 + 0.5, std::fabs((r.x2 - 0.5) - (r.x1 + 0.5)),
              std::fabs((r.y2 - 0.5) - (r.y1 + 0.5)));
    path.ClosePath();
    GState& gs = *path.GetGState();
    const ColorSpace rgb = ColorSpace::CreateDeviceRGB();
    const double opacity = GetOpacity();
    gs.SetLineWidth(1.0);
    gs.SetFillColorSpace(rgb);
    gs.SetFillColor(ColorValue());
    // CA 1 fills at 0.5, CA 0.3 at 0.3.
    gs.SetFillOpacity(std::min(opacity, 0.5));
    gs.SetStrokeColorSpace(rgb);
    gs.SetStrokeColor(outline);
    gs.SetStrokeOpacity(opacity);
    frame.WritePath(true, true);
    frame.Finish();
}

} // namespace plx::PDF::Annots
