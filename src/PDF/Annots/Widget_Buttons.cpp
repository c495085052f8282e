/*
 * Draws the appearance streams of push buttons, check boxes and radio buttons. Each stream starts
 * with the frame from WriteFrame, followed by the fitted caption of a push button or the glyph of
 * a checked box. The caption has two roles: a push button shows it as text, while a check box or
 * radio button uses it to select the glyph through StyleOf. All the geometry works on the
 * annotation rectangle less half a unit on each side, the same inset as the frame's.
 */
#include "PDF/Annots/Widget.h"

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "PDF/Annots/AnnotsUtil.h"
#include "PDF/Annots/FreeText.h"
#include "PDF/ColorSpace.h"
#include "PDF/Element.h"
#include "PDF/ElementBuilder.h"
#include "PDF/Content/ElementBuilderImpl.h"
#include "PDF/Content/ElementWriterImpl.h"
#include "PDF/Font.h"
#include "PDF/Content/GState.h"
#include "PDF/Forms/AppearanceCharacteristics.h"
#include "PDF/Rect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"
#include "SDF/SDFDoc.h"

namespace plx::PDF::Annots {

namespace {

constexpr double kPi = 3.1415926;

// Glyph styles of check boxes and radio buttons, chosen by the MK caption.
enum GlyphStyle : int32_t { e_check, e_circle, e_cross, e_diamond, e_square, e_star };

// Only a caption of exactly one character selects a style. A longer, empty or unlisted one gives
// the default of the field type: a circle for radio buttons, a check mark for the others.
GlyphStyle StyleOf(const UString& caption, bool radio) {
    if (caption.GetLength() == 1) {
        switch (caption.CStr()[0]) {
        case u'4':
            return e_check;
        case u'l':
            return e_circle;
        case u'8':
            return e_cross;
        case u'u':
            return e_diamond;
        case u'n':
            return e_square;
        case u'H':
            return e_star;
        default:
            break;
        }
    }
    return radio ? e_circle : e_check;
}

} // namespace

void Widget::RefreshPushButtonAppearance() {
    if (!GetField().GetSDFObj()) return;
    const UString caption = GetCaption();
    const int32_t n_bc = annotdetail::GetMKColorCompNum(mp_dict, SDF::e_BC);
    const int32_t n_bg = annotdetail::GetMKColorCompNum(mp_dict, SDF::e_BG);
    if (n_bc == 0 && n_bg == 0 && caption.IsEmpty()) return;

    SDF::SDFDoc& doc = *mp_dict->GetDoc();
    ElementWriterImpl writer;
    writer.Begin(doc);
    ElementBuilder builder;
    WriteFrame(builder, writer, n_bc, n_bg, false, 0, 0, 0);

    if (!caption.IsEmpty()) {
        const Rect rect = GetRect();
        const double left = rect.x1 + 0.5, right = rect.x2 - 0.5;
        const double bottom = rect.y1 + 0.5, top = rect.y2 - 0.5;
        const double width = std::abs(right - left), height = std::abs(top - bottom);
        const int32_t rotation = GetRotation();
        // At 0 and 180 degrees the text runs across the rectangle. Otherwise it runs up or down,
        // and the measured width and height swap places before they are compared with the room.
        const bool upright = rotation == 0 || rotation == 180;
        const Font font = Font::Create(doc, Font::e_helvetica_bold);
        const std::string text = caption.ToAscii();
        double size = height * 0.99;
        double tw = 0, th = 0;
        // Only a rectangle with room across and up, of a finite size, fits the caption at
        // a size above 0. Without room the search would shrink the size until it underflows,
        // measuring the whole caption each round (a hidden button one unit wide, say), and
        // without a finite size it would never end: the caption is then set at size 0.
        if (width > 0 && height > 0 && std::isfinite(size)) {
            // Tries sizes 5% apart until the text takes up at most nine tenths of the room each
            // way. For a height of 19 the search starts from 18.81, so the first size measured is
            // about 17.87.
            do {
                size *= 0.95;
                const Rect box = FreeText::MeasureText(caption, font, size, false);
                const double w = std::abs(box.x2 - box.x1), h = std::abs(box.y2 - box.y1);
                tw = upright ? w : h;
                th = upright ? h : w;
            } while (tw > width * 0.9 || th > height * 0.9);
        } else {
            size = 0;
        }

        Element& begin = *builder.CreateTextBegin(font, size);
        begin.GetGState()->SetFillColorSpace(ColorSpace::CreateDeviceRGB());
        writer.WriteElement(begin);
        std::string da = GetDefaultAppearance().ToAscii();
        if (!da.empty()) {
            // The fitted font and size must hold for the run below, so the font operator is taken
            // out before the rest of the default appearance goes into the stream.
            StripFontOperator(da);
            writer.WriteBuffer(reinterpret_cast<const uint8_t*>(da.data()), da.size());
        }
        Element& run = *builder.CreateTextRun(text.c_str(), font, size);
        const double t = (-rotation / 180.0) * kPi;
        const double dx = (width - tw) * 0.5, dy = (height - th) * 0.5;
        // The text starts at the corner where its first baseline begins after turning, moved
        // inwards by the centring margins: lower left at 0, lower right at 90, upper right at 180
        // and upper left at 270 degrees.
        double h = left + dx, v = bottom + dy;
        if (rotation == 90) {
            h = right - dx;
            v = bottom + dy;
        } else if (rotation == 180) {
            h = right - dx;
            v = top - dy;
        } else if (rotation == 270) {
            h = left + dx;
            v = top - dy;
        }
        run.SetTextMatrix(std::cos(t), -std::sin(t), std::sin(t), std::cos(t), h, v);
        writer.WriteElement(run);
        writer.WriteElement(*builder.CreateTextEnd());
    }
    SDF::Obj* stream = writer.End();
    AddDefaultApp(stream, GetRect());
    SetAppearance(stream);
}

void Widget::RefreshCheckAppearance() {
    Field field = GetField();
    if (!field.GetSDFObj()) return;
    const int32_t n_bc = annotdetail::GetMKColorCompNum(mp_dict, SDF::e_BC);
    const int32_t n_bg = annotdetail::GetMKColorCompNum(mp_dict, SDF::e_BG);
    const GlyphStyle style = StyleOf(GetCaption(), field.GetType() == Field::e_radio);

    const Rect rect = GetRect();
    const double left = rect.x1 + 0.5, right = rect.x2 - 0.5;
    const double bottom = rect.y1 + 0.5, top = rect.y2 - 0.5;
    const double w = std::abs(right - left), h = std::abs(top - bottom);
    // The glyph is laid out in a square as wide as the shorter side. The tolerance treats sides
    // that differ only by rounding as equal and then takes the height.
    const double side = w - h >= -0.0001 ? h : w;
    const double cx = (left + right) / 2, cy = (bottom + top) / 2;
    const double t = GetRotation() * kPi / 180;
    const double cos_t = std::cos(t), sin_t = std::sin(t);

    SDF::SDFDoc& doc = *mp_dict->GetDoc();
    ElementWriterImpl writer;
    writer.Begin(doc);
    {
        ElementBuilder builder;
        WriteFrame(builder, writer, n_bc, n_bg, style == e_circle, cx, cy, 0.4 * side);
    }
    SDF::Obj* off = writer.End();

    std::string state = GetActiveAppearanceState().value_or("");
    // AS holds names such as "Off", so the comparison ignores case. The cast to unsigned char is
    // needed because tolower is undefined for negative values.
    for (char& c : state) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!m_current_state_only || state == "off") {
        AddDefaultApp(off, GetRect());
        SetAppearance(off, "Off");
    }
    // A restricted refresh in a state other than these two leaves both appearances as they were.
    if (m_current_state_only && state != "yes") return;

    writer.Begin(doc);
    ElementBuilder builder;
    WriteFrame(builder, writer, n_bc, n_bg, style == e_circle, cx, cy, 0.4 * side);
    builder.PathBegin();
    ElementBuilderImpl& el = builder.GetElement();
    // Maps glyph coordinates, 0 to 1 in each direction, onto the square around the centre and
    // turns them with the widget. With side 20, centre (10,10) and no rotation, (0.2, 0.5) becomes
    // (4, 10).
    const auto point = [&](double a, double b, bool move) {
        const double u = (a - 0.5) * side, v = (b - 0.5) * side;
        const double x = cx + u * cos_t + v * sin_t, y = cy - u * sin_t + v * cos_t;
        if (move)
            el.MoveTo(x, y);
        else
            el.LineTo(x, y);
    };
    const auto polygon = [&](const std::vector<std::pair<double, double>>& points) {
        for (size_t i = 0; i < points.size(); ++i) point(points[i].first, points[i].second, i == 0);
        el.ClosePath();
    };
    // Check and cross are open lines and must be stroked; the other glyphs are closed shapes and
    // are filled.
    bool stroked = false;
    switch (style) {
    case e_check:
        point(0.2, 0.5, true);
        point(0.5, 0.2, false);
        point(0.8, 0.8, false);
        stroked = true;
        break;
    case e_circle:
        // A circle looks the same at every rotation, so it bypasses the point mapping. With side
        // 20 the dot has radius 6 inside a frame circle of radius 8.
        builder.CreateEllipse(cx, cy, 0.3 * side, 0.3 * side);
        break;
    case e_cross:
        point(0.25, 0.25, true);
        point(0.75, 0.75, false);
        // Starts a second, separate line; drawing on from the previous point would join the two
        // arms.
        point(0.25, 0.75, true);
        point(0.75, 0.25, false);
        stroked = true;
        break;
    case e_diamond:
        // The points at 0.4 and 0.6 lie inside the straight lines between the tips, so the four
        // sides bend inwards.
        polygon({{0.5, 0.2},
                 {0.6, 0.4},
                 {0.8, 0.5},
                 {0.6, 0.6},
                 {0.5, 0.8},
                 {0.4, 0.6},
                 {0.2, 0.5},
                 {0.4, 0.4}});
        break;
    case e_square:
        polygon({{0.25, 0.25}, {0.75, 0.25}, {0.75, 0.75}, {0.25, 0.75}});
        break;
    case e_star:
        // One self-crossing line through the five tips; the order of the points makes the star,
        // and sorting them around the centre would give a pentagon.
        polygon({{0.3, 0.2}, {0.5, 0.8}, {0.7, 0.2}, {0.2, 0.6}, {0.8, 0.6}});
        break;
    }
    builder.PathEnd();
    el.SetPathStroke(stroked);
    el.SetPathFill(!stroked);
    GState& gs = *el.GetGState();
    const ColorValue black;
    gs.SetStrokeColorSpace(ColorSpace::CreateDeviceRGB());
    gs.SetStrokeColor(black);
    gs.SetFillColorSpace(ColorSpace::CreateDeviceRGB());
    gs.SetFillColor(black);
    // An eighth of the side, so the strokes scale with the box: 2.5 for a side of 20.
    gs.SetLineWidth(stroked ? side * 0.125 : 0);
    writer.WriteElement(el);
    SDF::Obj* yes = writer.End();
    AddDefaultApp(yes, GetRect());
    SetAppearance(yes, "Yes");
}

} // namespace plx::PDF::Annots
