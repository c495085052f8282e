/*
 * Writes colour, opacity and blend mode once as shared state and then one filled path for each
 * quadrilateral, all through a single AppearanceFrame that Finish completes.
 */
#include "PDF/Annots/Highlight.h"

#include "PDF/Annots/AnnotsUtil.h"
#include "PDF/Annots/AppearanceFrame.h"
#include "PDF/BlendMode.h"
#include "PDF/ColorSpace.h"
#include "PDF/ElementBuilderImpl.h"
#include "PDF/GState.h"

namespace plx::PDF::Annots {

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
    // Multiplying keeps dark text dark: over black, yellow (1, 1, 0) gives 0 in each component,
    // while over white it stays yellow.
    gs.SetBlendMode(e_bl_multiply);
    // The state has to be written before the first path, as the paths set no colour themselves.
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

} // namespace plx::PDF::Annots
