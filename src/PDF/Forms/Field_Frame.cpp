/*
 * Draws the frame of a form field's widget into a content stream: background, border, and a clip
 * that bounds what is written afterwards. Field::DrawFrame takes the size from Rect and the
 * colours from MK, builds each element through an ElementBuilder and hands it to the caller's
 * writer at once. The order matters, because later paint covers earlier paint and the clip would
 * cut into a border written after it. With Rect or MK missing nothing is written, not even the
 * clip.
 */
#include "PDF/Field.h"

#include <cmath>
#include <utility>
#include <vector>

#include "SDF/Objects/ArrayValues.h"
#include "PDF/ColorSpace.h"
#include "PDF/ColorValue.h"
#include "PDF/Element.h"
#include "PDF/ElementBuilder.h"
#include "PDF/Content/ElementBuilderImpl.h"
#include "PDF/Content/ElementWriterImpl.h"
#include "PDF/Content/GState.h"
#include "PDF/Rect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF {

namespace {

// DrawFrame compares its style argument with these; another value, such as 0, has no branch of its
// own and gives a plain rectangle.
enum BorderCode : int32_t { e_dashed = 1, e_beveled = 2, e_inset = 3, e_underline = 4 };

// Sets the fill or stroke colour of an MK colour array: 1 number gray, 3 RGB, 4 CMYK; any
// other count keeps the colour space and gives all-zero components.
void SetMKColor(GState& gs, const SDF::Obj& array, bool stroke) {
    const size_t n = array.Size();
    ColorValue color;
    if (n == 1 || n == 3 || n == 4) {
        const ColorSpace cs = n == 1   ? ColorSpace::CreateDeviceGray()
                              : n == 3 ? ColorSpace::CreateDeviceRGB()
                                       : ColorSpace::CreateDeviceCMYK();
        if (stroke)
            gs.SetStrokeColorSpace(cs);
        else
            gs.SetFillColorSpace(cs);
        ReadNumbers(array, color.Data(), n);
    }
    if (stroke)
        gs.SetStrokeColor(color);
    else
        gs.SetFillColor(color);
}

bool IsNonEmptyArray(const SDF::Obj* obj) {
    return obj && obj->IsArray() && obj->Size() > 0;
}

// Fills a closed polygon with one gray level and no outline. It reads points[0] unconditionally,
// so the list must not be empty.
void WritePolygon(ElementBuilder& builder, ElementWriterImpl& writer,
                  const std::vector<std::pair<double, double>>& points, double gray) {
    builder.PathBegin();
    ElementBuilderImpl& el = builder.GetElement();
    el.MoveTo(points[0].first, points[0].second);
    for (size_t i = 1; i < points.size(); ++i) el.LineTo(points[i].first, points[i].second);
    el.ClosePath();
    builder.PathEnd();
    el.SetPathFill(true);
    el.SetPathStroke(false);
    GState& gs = *el.GetGState();
    gs.SetFillColorSpace(ColorSpace::CreateDeviceGray());
    ColorValue color;
    color[0] = gray;
    gs.SetFillColor(color);
    writer.WriteElement(el);
}

} // namespace

void Field::DrawFrame(ElementWriterImpl& writer, int32_t style, double w) const {
    SDF::Obj* rect_array = mp_dict->FindObj(SDF::e_Rect);
    const SDF::Obj* mk = mp_dict->FindObj(SDF::e_MK);
    if (!rect_array || !mk || !mk->IsDict()) return;
    Rect rect;
    if (!rect_array->IsArray() || rect_array->Size() < 4 || !rect.Attach(rect_array)) return;
    rect.Normalize();
    double width = rect.x2 - rect.x1;
    double height = rect.y2 - rect.y1;
    const double rotation = GetMKRotation(mp_dict);
    // A quarter turn exchanges the sides, because the frame is drawn in the form's own unrotated
    // space: a 100 by 20 Rect with R 90 is drawn as 20 by 100.
    if (rotation == 90 || rotation == 270) std::swap(width, height);

    ElementBuilder builder;
    const SDF::Obj* bg = mk->FindObj(SDF::e_BG);
    if (IsNonEmptyArray(bg)) {
        Element& fill = *builder.CreateRect(0, 0, width, height);
        fill.SetPathFill(true);
        fill.SetPathStroke(false);
        SetMKColor(*fill.GetGState(), *bg, false);
        writer.WriteElement(fill);
    }

    if (const SDF::Obj* bc = mk->FindObj(SDF::e_BC)) {
        Element* border;
        if (style == e_underline) {
            builder.PathBegin();
            // A stroke is centred on its path, so with w = 2 the line at height 1 covers heights 0
            // to 2 and stays inside the box.
            builder.GetElement().MoveTo(0, w / 2);
            builder.GetElement().LineTo(width, w / 2);
            builder.PathEnd();
            border = &builder.GetElement();
        } else {
            // Inset by half the stroke for the same reason: in a 100 by 20 box with w = 2 the
            // rectangle starts at (1, 1) and measures 98 by 18.
            border = builder.CreateRect(w / 2, w / 2, width - w, height - w);
        }
        GState& gs = *border->GetGState();
        if (style == e_dashed) gs.SetDashPattern({3}, 0);
        if (IsNonEmptyArray(bc)) {
            border->SetPathStroke(true);
            border->SetPathFill(false);
            gs.SetLineWidth(w);
            SetMKColor(gs, *bc, true);
            writer.WriteElement(*border);
        }
        // Two L-shaped bands, each w thick, lie directly inside the border. In a 100 by 20 box
        // with w = 2, upper_left goes through (2, 2), (2, 18), (98, 18) and back through (96, 16),
        // (4, 16), (4, 4).
        const std::vector<std::pair<double, double>> upper_left = {{w, w},
                                                                   {w, height - w},
                                                                   {width - w, height - w},
                                                                   {width - 2 * w, height - 2 * w},
                                                                   {2 * w, height - 2 * w},
                                                                   {2 * w, 2 * w}};
        const std::vector<std::pair<double, double>> lower_right = {
            {width - w, height - w}, {width - w, w},         {w, w},
            {2 * w, 2 * w},          {width - 2 * w, 2 * w}, {width - 2 * w, height - 2 * w}};
        // The bands need only BC to be present: an empty BC array skips the stroke above but not
        // these.
        if (style == e_beveled) {
            WritePolygon(builder, writer, upper_left, 1);
            WritePolygon(builder, writer, lower_right, 0.75293);
        } else if (style == e_inset) {
            WritePolygon(builder, writer, lower_right, 0.75293);
            WritePolygon(builder, writer, upper_left, 0.50195);
        }
    }

    // The bands use up a second w on each side, so beveled and inset frames clip at 2 * w: 100 by
    // 20 with w = 2 leaves 92 by 12.
    Element& clip = style == e_beveled || style == e_inset
                        ? *builder.CreateRect(2 * w, 2 * w, width - 4 * w, height - 4 * w)
                        : *builder.CreateRect(w, 0, width, height);
    clip.SetPathClip(true);
    clip.SetPathFill(false);
    clip.SetPathStroke(false);
    writer.WriteElement(clip);
}

} // namespace plx::PDF
