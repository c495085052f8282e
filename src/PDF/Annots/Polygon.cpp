/*
 * Draws the vertices as one closed path inside an appearance frame: shared state first, then the
 * path, the rectangle change, the write and the finish.
 */
#include "PDF/Annots/Polygon.h"

#include "PDF/Annots/AppearanceFrame.h"
#include "PDF/Content/ElementBuilderImpl.h"
#include "PDF/Content/ElementWriterImpl.h"

namespace plx::PDF::Annots {

void Polygon::RefreshAppearanceImpl() {
    if (!IsValid()) return;
    const uint32_t n = GetVertexCount();
    // Returns before a frame is opened, so Rect stays as it was.
    if (n < 2) return;
    AppearanceFrame frame(*this, false);
    WriteSharedState(frame);
    ElementBuilderImpl& path = frame.BeginPath();
    const Point start = GetVertex(0);
    path.MoveTo(start.x, start.y);
    for (uint32_t i = 1; i < n; ++i) {
        const Point v = GetVertex(i);
        path.LineTo(v.x, v.y);
    }
    path.ClosePath();
    // Painted as the shared state says: stroked with C, filled with IC.
    path.MarkReady();
    // Measured once the path is complete, so that the box covers every vertex.
    Rect box;
    path.GetBBox(box);
    ExpandRect(box);
    frame.Writer().GetImpl().WriteElement(path);
    frame.Finish();
}

} // namespace plx::PDF::Annots
