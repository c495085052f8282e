/*
 * Draws a rubber stamp from its name, which picks the colours and, in capitals, becomes the text.
 * The rectangle is grown and stored first, because the box, the font size and the text position
 * are all derived from it. The font size is found by shrinking until the measured text fits. The
 * box is then written before the text, so that the text lies on top, turned about the box's
 * centre.
 */
#include "PDF/Annots/RubberStamp.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "Common/AlmostEqual.h"
#include "Common/EnumNameMappers.h"
#include "Common/UString.h"
#include "PDF/Annots/AppearanceFrame.h"
#include "PDF/Annots/FreeText.h"
#include "PDF/Annots/RoundedRect.h"
#include "PDF/ColorSpace.h"
#include "PDF/Content/ElementBuilderImpl.h"
#include "PDF/Font.h"
#include "PDF/Content/GState.h"
#include "PDF/Page.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Annots {

namespace {

// Sizes tried at most while fitting the text: each try is 5% smaller, so this reaches
// far below any legible size; it bounds the search for boxes that nothing fits in.
constexpr int kMaxSizeSteps = 1000;
constexpr double kHalfPi = 1.5707963267948966;
// Indexed by the page rotation code. The text matrix uses b = -sin(t), so a negative angle turns
// counter-clockwise: code 1 sends (1, 0) to (0, 1).
constexpr double kAngles[] = {0, -kHalfPi, -2 * kHalfPi, kHalfPi};

struct StampColors {
    double text[3];
    double box[3];
};

StampColors ColorsOf(int32_t icon) {
    switch (icon) {
    case RubberStamp::e_Experimental:
    case RubberStamp::e_Sold:
    case RubberStamp::e_Departmental:
        return {{0, 0, 1}, {179 / 255.0, 217 / 255.0, 1}};
    case RubberStamp::e_Approved:
    case RubberStamp::e_ForComment:
    case RubberStamp::e_ForPublicRelease:
    case RubberStamp::e_Unknown:
        return {{0.15, 0.5, 0}, {215 / 255.0, 240 / 255.0, 200 / 255.0}};
    // Takes the remaining codes, among them e_Draft, which is also the code of a stamp without
    // Name.
    default:
        return {{1, 0, 0}, {1, 150 / 255.0, 180 / 255.0}};
    }
}

ColorValue Rgb(const double* c) {
    ColorValue v;
    v[0] = c[0];
    v[1] = c[1];
    v[2] = c[2];
    return v;
}

// NotForPublicRelease -> NOT FOR PUBLIC RELEASE.
std::string StampText(const std::string& name) {
    std::string text;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        // The first letter gets no blank before it: "AsIs" becomes "AS IS". The character classes
        // need the unsigned value, since a negative char is outside their domain.
        if (std::isupper(u) && !text.empty()) text += ' ';
        text += static_cast<char>(std::toupper(u));
    }
    return text;
}

} // namespace

int32_t RubberStamp::GetIcon() const {
    PLX_ANNOT_VERIFY_VALID();
    SDF::Obj* name = mp_dict->FindObj(SDF::e_Name);
    return name ? RubberStampIconNames().GetType(name->GetName()) : e_Draft;
}

std::string RubberStamp::GetIconName() const {
    PLX_ANNOT_VERIFY_VALID();
    SDF::Obj* name = mp_dict->FindObj(SDF::e_Name);
    return name ? name->GetName() : "Draft";
}

void RubberStamp::RefreshAppearanceImpl() {
    PLX_ANNOT_VERIFY_VALID();
    const int32_t icon = GetIcon();
    // A name not listed is drawn from its own text only when there is no appearance to keep.
    if (icon == e_Unknown) {
        if (SDF::Obj* existing = GetAppearance()) {
            SetAppearance(existing);
            return;
        }
    }
    const StampColors colors = ColorsOf(icon);
    const std::string bytes = StampText(GetIconName());
    const UString text(bytes.data(), static_cast<int32_t>(bytes.size()), UString::e_ascii);
    int32_t degrees = GetRotation() % 360;
    // The remainder keeps the sign in C++: -90 stays -90 and becomes 270 here.
    if (degrees < 0) degrees += 360;
    const int32_t rotation = Page::DegreeToRotation(degrees);

    Rect rect = GetRect();
    // Both sides grow from the lower left corner, which stays in place. The width counts blanks
    // too: "NOT FOR PUBLIC RELEASE" has 22 characters and needs 110.
    if (rect.y2 - rect.y1 < 15) rect.y2 = rect.y1 + 15;
    const double min_width = 5.0 * static_cast<double>(bytes.size());
    if (rect.x2 - rect.x1 < min_width) rect.x2 = rect.x1 + min_width;
    SetRect(rect);

    AppearanceFrame frame(*this);
    // The corner radius is a tenth of the height: 1.5 for a stamp 15 high.
    const double d = (rect.y2 - rect.y1) / 10;
    const Rect inner(rect.x1 + 0.5, rect.y1 + 0.5, rect.x2 - 0.5, rect.y2 - 0.5);
    const double width = std::fabs(inner.x2 - inner.x1), height = std::fabs(inner.y2 - inner.y1);

    SDF::SDFDoc* doc = mp_dict->GetDoc();
    PLX_VERIFY(doc, "%s", "The annotation belongs to no document");
    const Font font = Font::Create(*doc, Font::e_helvetica_boldoblique);
    const bool turned = rotation == 1 || rotation == 3;
    // A quarter turn lays the text along the height, so the limits for its width and height change
    // places.
    const double max_w = turned ? height : width, max_h = turned ? width : height;
    // The first size tried is 0.99 * 0.95 of the inner height, whichever way the text is turned.
    // If no try fits, the last measurement is used.
    double size = 0.99 * height;
    Rect measured;
    for (int step = 0; step < kMaxSizeSteps; ++step) {
        size *= 0.95;
        measured = FreeText::MeasureText(text, font, size, false);
        if (measured.x2 <= max_w && measured.y2 <= max_h) break;
    }
    // One more step of 5% below the size that fitted leaves a margin between text and box.
    size *= 0.95;
    const double text_w = measured.x2, text_h = measured.y2;

    ElementBuilderImpl& box = frame.BeginPath();
    // The path is left unclosed; its last arc ends at its first point.
    AddRoundedRect(frame.Builder(), inner, d, d, false);
    GState& gs = *box.GetGState();
    gs.SetLineWidth(1);
    gs.SetStrokeColorSpace(ColorSpace::CreateDeviceRGB());
    gs.SetStrokeColor(ColorValue());
    gs.SetFillColorSpace(ColorSpace::CreateDeviceRGB());
    gs.SetFillColor(Rgb(colors.box));
    const double opacity = GetOpacity();
    gs.SetStrokeOpacity(opacity);
    // Only the fill is held to half opacity; the outline and the text take CA in full.
    gs.SetFillOpacity(std::min(opacity, 0.5));
    frame.WritePath(true, true);

    Element* begin = frame.Builder().CreateTextBegin(font, size);
    GState& text_gs = *begin->GetGState();
    text_gs.SetFillColorSpace(ColorSpace::CreateDeviceRGB());
    text_gs.SetFillColor(Rgb(colors.text));
    text_gs.SetFillOpacity(opacity);
    frame.Writer().WriteElement(*begin);

    double descent = 0;
    // A Type 3 font keeps a descent of 0. For the others it becomes a fraction of the em, with
    // 1000 units assumed when the font gives 0.
    if (font.GetType() != Font::e_Type3) {
        double units = font.GetUnitsPerEm();
        if (Common::AlmostEqual(units, 0)) units = 1000;
        descent = std::fabs(font.GetDescent() / units);
    }
    const double t = kAngles[rotation];
    const double a = std::cos(t), b = -std::sin(t), c = std::sin(t), dd = std::cos(t);
    // Start of the baseline relative to the text's centre: half the width to the left, and half
    // the height down but raised by the descent.
    const double dx = -text_w / 2, dy = descent * size - text_h / 2;
    const double cx = inner.x1 + width / 2, cy = inner.y1 + height / 2;
    Element* run = frame.Builder().CreateTextRun(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                 static_cast<uint32_t>(bytes.size()), font, size);
    // The offset is turned with the text before the box's centre is added, so the turn is about
    // that centre. For code 1 the origin becomes (cx - dy, cy + dx).
    run->SetTextMatrix(a, b, c, dd, a * dx + c * dy + cx, b * dx + dd * dy + cy);
    frame.Writer().WriteElement(*run);
    frame.Writer().WriteElement(*frame.Builder().CreateTextEnd());
    frame.Finish(rect);
}

} // namespace plx::PDF::Annots
