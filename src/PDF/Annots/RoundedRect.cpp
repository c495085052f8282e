/*
 * Builds a rounded rectangle from four edges and four quarter arcs, each starting where the one
 * before ended.
 */
#include "PDF/Annots/RoundedRect.h"

#include "PDF/ElementBuilder.h"
#include "PDF/Content/ElementBuilderImpl.h"
#include "PDF/Rect.h"

namespace plx::PDF::Annots {

void AddRoundedRect(ElementBuilder& builder, const Rect& box, double rx, double ry, bool close) {
    ElementBuilderImpl& path = builder.GetElement();
    path.MoveTo(box.x1 + rx, box.y1);
    path.LineTo(box.x2 - rx, box.y1);
    // The arc takes the box of the corner's full ellipse, hence twice the radii, then the start
    // angle and the sweep: 270 is its lowest point.
    builder.PathArcTo(box.x2 - 2 * rx, box.y1, 2 * rx, 2 * ry, 270, 90);
    path.LineTo(box.x2, box.y2 - ry);
    builder.PathArcTo(box.x2 - 2 * rx, box.y2 - 2 * ry, 2 * rx, 2 * ry, 0, 90);
    path.LineTo(box.x1 + rx, box.y2);
    builder.PathArcTo(box.x1, box.y2 - 2 * ry, 2 * rx, 2 * ry, 90, 90);
    path.LineTo(box.x1, box.y1 + ry);
    builder.PathArcTo(box.x1, box.y1, 2 * rx, 2 * ry, 180, 90);
    // The last arc already ends at the starting point (x1 + rx, y1).
    if (close) path.ClosePath();
}

} // namespace plx::PDF::Annots
