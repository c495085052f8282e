/*
 * Underlines text by handing StrokeQuads a shape that draws a line from p1 to p2 of each
 * quadrilateral.
 */
#include "PDF/Annots/Underline.h"

#include "PDF/ElementBuilderImpl.h"

namespace plx::PDF::Annots {

void Underline::RefreshAppearanceImpl() {
    PLX_ANNOT_VERIFY_VALID();
    StrokeQuads(
        [](ElementBuilderImpl& path, const QuadPoint& q) {
            path.MoveTo(q.p1.x, q.p1.y);
            path.LineTo(q.p2.x, q.p2.y);
        },
        true);
}

} // namespace plx::PDF::Annots
