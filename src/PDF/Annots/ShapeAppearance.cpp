/*
 * Draws a rectangle or an ellipse for an annotation. The shape and, if need be, Rect are settled
 * first; the frame, path, style and write follow.
 */
#include "PDF/Annots/ShapeAppearance.h"

#include <cmath>

#include "PDF/Annots/AppearanceFrame.h"
#include "PDF/Annots/Markup.h"
#include "PDF/Annots/ShapeStyle.h"
#include "PDF/ElementBuilderImpl.h"

namespace plx::PDF::Annots {

void RefreshShapeAppearance(Markup& annot, bool ellipse) {
    if (!annot.IsValid()) return;
    const Annot::BorderStyle border = annot.GetBorderStyle();
    const double w = border.width;
    const Rect content = annot.GetContentRect();
    Rect rect = annot.GetRect();
    Rect shape = content;
    // Equal rectangles mean that no RD sets the shape apart from Rect.
    if (content.Equals(rect)) {
        if (rect.x2 - rect.x1 > w && rect.y2 - rect.y1 > w) {
            // With a border of 2, a Rect of 100 by 50 gives a shape of 98 by 48.
            shape.Inflate(-w / 2);
        } else {
            // Only Rect grows; shape keeps the content rectangle read earlier.
            rect.Inflate(w / 2);
            annot.SetRect(rect);
        }
    }

    AppearanceFrame frame(annot);
    ElementBuilderImpl& path = frame.BeginPath();
    const double width = std::fabs(shape.x2 - shape.x1), height = std::fabs(shape.y2 - shape.y1);
    if (ellipse) {
        // The arc begins at angle 0, the middle of the right side.
        path.MoveTo(shape.x1 + width, (shape.y1 + shape.y2) / 2);
        frame.Builder().PathArcTo(shape.x1, shape.y1, width, height, 0, 360);
    } else {
        path.Rect(shape.x1, shape.y1, width, height);
    }
    path.ClosePath();
    ShapeStyle::Apply(*path.GetGState(), annot, border, true);
    // The style sets both colours either way; these flags decide what is painted.
    frame.WritePath(annot.GetColorCompNum() > 0, annot.GetInteriorColorCompNum() > 0);
    frame.Finish();
}

} // namespace plx::PDF::Annots
