/*
 * Draws the caret annotation's appearance and adjusts its rectangle to suit. The steps depend on
 * each other: Rect is enlarged if too small, RD is reset, and only then is the content rectangle
 * read and the caret drawn in it. For the symbol P, Rect grows again and a paragraph sign built
 * from three further paths is added before the frame is finished.
 */
#include "PDF/Annots/Caret.h"

#include <cmath>

#include "PDF/Annots/AnnotsUtil.h"
#include "PDF/Annots/AppearanceFrame.h"
#include "PDF/ColorSpace.h"
#include "PDF/Content/ElementBuilderImpl.h"
#include "PDF/Content/GState.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Annots {

namespace {

constexpr double kMinSide = 1.99;

} // namespace

std::string Caret::GetSymbol() const {
    PLX_ANNOT_VERIFY_VALID();
    const SDF::Obj* sy = mp_dict->FindObj(SDF::e_Sy);
    return sy ? sy->GetName() : "None";
}

void Caret::RefreshAppearanceImpl() {
    if (!IsValid()) return;
    Rect rect = GetRect();
    // One short side is enough to grow both directions: a 1 by 10 rectangle becomes 5 by 14.
    if (rect.x2 - rect.x1 < kMinSide || rect.y2 - rect.y1 < kMinSide) {
        rect.Inflate(2);
        SetRect(rect);
    }
    // RD must be replaced before GetContentRect is called, so that the caret is laid out with the
    // new insets.
    SDF::Obj* rd = mp_dict->PutArray(SDF::e_RD);
    for (int i = 0; i < 4; ++i) rd->PushBackNumber(0.5);
    const Rect d = GetContentRect();
    const double w = std::fabs(d.x2 - d.x1), h = std::fabs(d.y2 - d.y1);

    AppearanceFrame frame(*this);
    ElementBuilder& builder = frame.Builder();
    ElementBuilderImpl& path = frame.BeginPath();
    path.MoveTo(d.x1, d.y1);
    // Two quarter ellipses: up from the lower left corner to the top middle, then down to
    // the lower right corner.
    builder.PathArcTo(d.x1 - w / 2, d.y1, w, 2 * h, -90, 90);
    // For a content rectangle from (0, 0) to (10, 8), both ellipses are 10 wide and 16 high. The
    // first, centred on (0, 8), runs from (0, 0) to (5, 8); this one, centred on (10, 8), runs
    // from (5, 8) to (10, 0).
    builder.PathArcTo(d.x1 + w / 2, d.y1, w, 2 * h, 180, 90);
    path.LineTo(d.x1, d.y1);
    path.ClosePath();
    GState& gs = *path.GetGState();
    gs.SetLineWidth(0.5);
    // Without C the count is 0, which selects DeviceCMYK, and GetColor then gives 0, 0, 0, 1: the
    // caret is black.
    const ColorSpace cs = annotdetail::DeviceColorSpace(GetColorCompNum());
    const ColorValue color = GetColor();
    gs.SetFillColorSpace(cs);
    gs.SetFillColor(color);
    gs.SetStrokeColorSpace(cs);
    gs.SetStrokeColor(color);
    gs.SetStrokeOpacity(GetOpacity());
    gs.SetFillOpacity(GetOpacity());
    frame.WritePath(true, true);

    if (GetSymbol() == "P") {
        // Taken before Rect grows and put back afterwards, since RD is relative to Rect and the
        // old insets would move the content rectangle.
        const Rect content = GetContentRect();
        Rect grown = GetRect();
        grown.x2 += 10;
        grown.y1 -= 15;
        SetRect(grown);
        SetContentRect(content);
        // The sign is placed from the new lower right corner: a Rect with right edge 100 and
        // bottom edge 50 gives x = 110 and y = 35, so the sign's stem rises from 35 to 50.
        const double x = grown.x2, y = grown.y1;
        ElementBuilderImpl& stem = frame.BeginPath();
        stem.MoveTo(x - 1, y);
        stem.LineTo(x - 1, y + 15);
        stem.GetGState()->SetLineWidth(1.0);
        frame.WritePath(true, false);
        ElementBuilderImpl& bar = frame.BeginPath();
        bar.MoveTo(x, y + 15);
        bar.LineTo(x - 4, y + 15);
        bar.LineTo(x - 4, y);
        frame.WritePath(true, false);
        ElementBuilderImpl& bowl = frame.BeginPath();
        bowl.MoveTo(x - 4, y + 15);
        // The left half of a circle centred on (x - 4.5, y + 12.5), filled without a stroke.
        builder.PathArcTo(x - 7.5, y + 9.5, 6, 6, 90, 180);
        frame.WritePath(false, true);
    }
    frame.Finish();
}

} // namespace plx::PDF::Annots
