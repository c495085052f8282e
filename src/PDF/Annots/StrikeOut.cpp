/*
 * Strikes out text by giving StrokeQuads a callback that adds one line for a quadrilateral.
 */
#include "PDF/Annots/StrikeOut.h"

#include "PDF/ElementBuilderImpl.h"

namespace plx::PDF::Annots {

void StrikeOut::RefreshAppearanceImpl() {
    if (!IsValid()) return;
    StrokeQuads(
        [](ElementBuilderImpl& path, const QuadPoint& q) {
            // Averages p1 with p4 and p2 with p3, so slanted quadrilaterals work too.
            path.MoveTo((q.p1.x + q.p4.x) / 2, (q.p1.y + q.p4.y) / 2);
            path.LineTo((q.p2.x + q.p3.x) / 2, (q.p2.y + q.p3.y) / 2);
        },
        false);
}

} // namespace plx::PDF::Annots
