/*
 * Reads and writes the free-text entries of the annotation dictionary and rebuilds the appearance
 * stream from them. A refresh parses DA, draws the border, then the callout line if the intent
 * asks for one, and finally opens a text object in which FreeTextLayout places the lines. All of
 * these share one builder and one writer, so the order of the calls is the painting order.
 * Changing the rectangle carries the callout points along through the same getter and setter that
 * other callers use.
 */
#include "PDF/Annots/FreeText.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Common/AlmostEqual.h"
#include "Common/EnumNameMappers.h"
#include "Common/UString.h"
#include "PDF/Annots/AnnotsUtil.h"
#include "SDF/Objects/ArrayValues.h"
#include "PDF/Annots/FreeTextLayout.h"
#include "PDF/Annots/LineEnding.h"
#include "PDF/Annots/RectMapping.h"
#include "PDF/Annots/RoundedRect.h"
#include "PDF/ColorSpace.h"
#include "PDF/Forms/DAParser.h"
#include "PDF/ElementBuilder.h"
#include "PDF/Content/ElementBuilderImpl.h"
#include "PDF/ElementWriter.h"
#include "PDF/Content/ElementWriterImpl.h"
#include "PDF/Font.h"
#include "PDF/Content/GState.h"
#include "PDF/Page.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/NumberCast.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Annots {

namespace {

// A red stroke, a blue fill and Helv at 12 points. Only the stroke colour, font and size show in a
// refresh: the text is painted with TextColor or red, and a background takes its colour from C.
constexpr char kDefaultDA[] = " 1 0 0 RG 0 0 1 rg /Helv 12 Tf ";
// The callout ending when LE is missing.
constexpr int32_t kNoEnding = LineEnding::e_None;

// Parses DA (with DR as resources) into the state of `element`; answers the parser.
void ParseDA(SDF::Obj* dict, SDF::Obj* da, ElementBuilderImpl& element, DAParser& parser) {
    // The results end up in two places: colours and opacities in the element's graphics state,
    // font name and size in the parser. A caller that needs both must keep both alive.
    element.Reset(nullptr);
    parser.Parse(element, *da, dict->FindObj(SDF::e_DR), nullptr);
}

} // namespace

FreeText::FreeText(SDF::Obj* dict) : Markup(dict) {
    // The validity test comes first because a handle may be made without a dictionary. The type
    // test keeps a handle placed over another kind of annotation from writing DA into it.
    if (IsValid() && GetType() == Annot::e_FreeText && !mp_dict->FindObj(SDF::e_DA))
        SetDefaultAppearance();
}

void FreeText::SetDefaultAppearance() {
    PLX_ANNOT_VERIFY_VALID();
    mp_dict->PutString(SDF::e_DA, kDefaultDA);
}

int32_t FreeText::GetQuaddingFormat() const {
    PLX_ANNOT_VERIFY_VALID();
    SDF::Obj* q = mp_dict->FindObj(SDF::e_Q);
    // The range is not checked here. FreeTextLayout shifts lines for 0, 1 and 2 and leaves the
    // start of the line at the box edge for other values.
    return q ? SDF::ToInt32(q->GetNumber()) : 0;
}

int32_t FreeText::GetIntentName() const {
    PLX_ANNOT_VERIFY_VALID();
    SDF::Obj* it = mp_dict->FindObj(SDF::e_IT);
    if (!it) return e_FreeText;
    const char* name = it->GetName();
    // This is the one intent that changes the drawing: RefreshAppearanceImpl ignores CL under the
    // others.
    if (std::strcmp(name, "FreeTextCallout") == 0) return e_FreeTextCallout;
    if (std::strcmp(name, "FreeTextTypeWriter") == 0) return e_FreeTextTypeWriter;
    if (std::strcmp(name, "FreeText") == 0) return e_FreeText;
    return e_Unknown;
}

void FreeText::SetIntentName() {
    PLX_ANNOT_VERIFY_VALID();
    mp_dict->PutName(SDF::e_IT, "FreeTextCallout");
}

void FreeText::GetCalloutLinePoints(Point& p1, Point& p2, Point& p3) const {
    PLX_ANNOT_VERIFY_VALID();
    SDF::Obj* cl = mp_dict->FindObj(SDF::e_CL);
    // Nothing tells the caller that the points were left alone, so it has to pass in points whose
    // values it can recognise or use.
    if (!cl || !cl->IsArray() || cl->Size() < 4) return;
    double v[6];
    const size_t n = ReadNumbersUpTo(cl, v, 6);
    p1 = Point{v[0], v[1]};
    p2 = Point{v[2], v[3]};
    // Two-point callouts have no knee of their own: [10 10 50 50] gives p2 = p3 = (50, 50), and
    // the first segment drawn in a refresh then has no length. A fifth number without a sixth is
    // ignored.
    p3 = n >= 6 ? Point{v[4], v[5]} : p2;
}

void FreeText::SetCalloutLinePoints(const Point& p1, const Point& p2, const Point& p3) {
    PLX_ANNOT_VERIFY_VALID();
    // The order matters to the drawing: p1 is the end that points and carries the line ending, p2
    // the knee, p3 the end at the text.
    SDF::Obj* cl = mp_dict->PutArray(SDF::e_CL);
    for (const Point& p : {p1, p2, p3}) {
        cl->PushBackNumber(p.x);
        cl->PushBackNumber(p.y);
    }
    // Without this intent the points would be stored but not drawn. Rect is grown next because a
    // refresh hands GetRect() to AddDefaultApp along with the finished stream.
    SetIntentName();
    for (const Point& p : {p1, p2, p3}) ExpandRectToPoint(p.x, p.y);
}

int32_t FreeText::GetCalloutLineEnding() const {
    SDF::Obj* le = IsValid() ? mp_dict->FindObj(SDF::e_LE) : nullptr;
    // Only a single name counts. An array, the form that line annotations use for their two ends,
    // is read as no ending.
    if (!le || !le->IsName()) return kNoEnding;
    return LineEndingNames().GetType(le->GetName());
}

// Parses the whole DA on each call into an element that is then dropped; only the parser's size is
// kept. A size of 0 is passed on as it is, and FreeTextLayout::Write takes it as automatic.
double FreeText::GetFontSize() const {
    PLX_ANNOT_VERIFY_VALID();
    SDF::Obj* da_obj = mp_dict->FindObj(SDF::e_DA);
    PLX_VERIFY(da_obj, "FreeText missing required DA entry");
    ElementBuilderImpl element;
    DAParser parser;
    ParseDA(mp_dict, da_obj, element, parser);
    return parser.GetFontSize();
}

// The count returned also selects the colour space: [0 0 1] gives 3, which callers pass to
// DeviceColorSpace, while 0 sends them to their fallback colour.
int32_t FreeText::ReadColorEntry(const char* key, ColorValue& color) const {
    PLX_ANNOT_VERIFY_VALID();
    // The value holds four components inline; a longer array is read up to them.
    return static_cast<int32_t>(
        ReadNumbersUpTo(mp_dict->FindObj(SDF::Name(key)), color.Data(), 4));
}

int32_t FreeText::GetTextColor(ColorValue& color) const {
    return ReadColorEntry("TextColor", color);
}

int32_t FreeText::GetLineColor(ColorValue& color) const {
    return ReadColorEntry("LineColor", color);
}

// Works on a builder of its own, so FreeTextLayout can measure tokens while its shared builder is
// in the middle of a text object.
Rect FreeText::MeasureText(const UString& text, const Font& font, double size, bool unicode) {
    ElementBuilder builder;
    const char16_t* units = text.CStr();
    const size_t n = text.GetLength();
    double width = 0;
    size_t lines = 1;
    size_t begin = 0;
    // The pass at i == n has no unit to look at; it closes the last line, which has no break after
    // it.
    for (size_t i = 0; i <= n; ++i) {
        if (i < n && units[i] != u'\r' && units[i] != u'\n') continue;
        builder.CreateTextBegin(font, size);
        Element* run = nullptr;
        if (unicode) {
            run = builder.CreateUnicodeTextRun(units + begin, static_cast<uint32_t>(i - begin));
        } else {
            const std::string ascii = UString(units + begin, i - begin).ToAscii();
            run = builder.CreateTextRun(reinterpret_cast<const uint8_t*>(ascii.data()),
                                        static_cast<uint32_t>(ascii.size()));
        }
        Rect box;
        if (run->GetBBox(box)) width = std::max(width, box.x2 - box.x1);
        if (i < n) ++lines;
        begin = i + 1;
    }
    // The text "ab\ncd" at size 10 has 2 lines and so a height of 2 * 10 * 1.2 = 24. As the box
    // starts at 0, x2 alone is the width, which is how FreeTextLayout reads it.
    return Rect(0, 0, width, static_cast<double>(lines) * size * 1.2);
}

void FreeText::GenerateBorderAppearance(const Rect& box, ElementWriter& writer,
                                        ElementBuilder& builder, const GState* da_state) {
    PLX_VERIFY_AS(IsValid(), "IsValid()", "operation on invalid object");
    const BorderStyle bs = GetBorderStyle();
    const int32_t fill_count = GetColorCompNum();
    const bool fill = fill_count > 0;
    const bool stroke = bs.width > 0.0001;
    if (!fill && !stroke) return;

    builder.PathBegin();
    if (bs.horz_radius < 0.1 || bs.vert_radius < 0.1) {
        builder.GetElement().Rect(box.x1, box.y1, box.x2 - box.x1, box.y2 - box.y1);
    } else {
        AddRoundedRect(builder, box, bs.horz_radius, bs.vert_radius, true);
    }
    builder.PathEnd();
    ElementBuilderImpl& el = builder.GetElement();
    el.SetPathFill(fill);
    el.SetPathStroke(stroke);
    GState& gs = *el.GetGState();
    // The DA state goes in first as a base, and the annotation's own LineColor, C and opacity are
    // laid over it below. Reversing the order would let DA win over them.
    if (da_state) {
        gs.SetStrokeColorSpace(da_state->GetStrokeColorSpace());
        gs.SetStrokeColor(da_state->GetStrokeColor());
        gs.SetStrokeOpacity(da_state->GetStrokeOpacity());
        gs.SetFillColorSpace(da_state->GetFillColorSpace());
        gs.SetFillColor(da_state->GetFillColor());
        gs.SetFillOpacity(da_state->GetFillOpacity());
    }
    gs.SetLineWidth(bs.width);
    if (bs.style == BorderStyle::e_dashed) gs.SetDashPattern(bs.dash, 0);
    const double opacity = GetOpacity();
    if (stroke) {
        ColorValue line_color;
        const int32_t count = GetLineColor(line_color);
        if (count > 0) {
            gs.SetStrokeColorSpace(annotdetail::DeviceColorSpace(count));
            gs.SetStrokeColor(line_color);
        }
        gs.SetStrokeOpacity(opacity);
    }
    if (fill) {
        gs.SetFillColorSpace(annotdetail::DeviceColorSpace(fill_count));
        gs.SetFillColor(GetColor());
        gs.SetFillOpacity(opacity);
    }
    writer.WritePlacedElement(el);
}

void FreeText::RefreshAppearanceImpl() {
    if (!IsValid()) return;
    const UString contents = GetContents();
    const BorderStyle bs = GetBorderStyle();
    const double w = bs.width;
    Rect box = GetContentRect();
    const Rect rect = GetRect();
    // A box narrower or lower than the border leaves the present appearance untouched.
    if (box.x2 - box.x1 < w || box.y2 - box.y1 < w) return;
    // A stroke lies half on each side of its path. With a width of 2, a box from 0 to 100 becomes
    // 1 to 99, and the stroke then covers 0 to 2 and 98 to 100, just inside Rect. A content
    // rectangle that differs from Rect is used as it stands.
    if (box.Equals(rect)) box.Inflate(-w / 2);

    SDF::Obj* da = mp_dict->FindObj(SDF::e_DA);
    ElementBuilderImpl da_element;
    DAParser parser;
    if (da) ParseDA(mp_dict, da, da_element, parser);
    // Raises when DA is missing, and does so before a writer is begun, so the old appearance stays
    // in place.
    const double size = GetFontSize();

    SDF::SDFDoc* doc = mp_dict->GetDoc();
    PLX_VERIFY(doc, "%s", "The annotation belongs to no document");
    ElementWriter writer;
    writer.Begin(*doc);
    ElementBuilder builder;
    GenerateBorderAppearance(box, writer, builder, da ? da_element.GetGState() : nullptr);

    if (GetIntentName() == e_FreeTextCallout) {
        Point p1, p2, p3;
        GetCalloutLinePoints(p1, p2, p3);
        // The knee's segment first, then the pointing one with its ending at p1, both in
        // the border's stroke colour and line state.
        builder.PathBegin();
        ElementBuilderImpl& path = builder.GetElement();
        path.MoveTo(p3.x, p3.y);
        path.LineTo(p2.x, p2.y);
        builder.PathEnd();
        path.SetPathStroke(true);
        path.SetPathFill(false);
        GState& gs = *path.GetGState();
        gs.SetLineWidth(w);
        gs.SetDashPattern(bs.dash, 0);
        gs.SetStrokeOpacity(GetOpacity());
        gs.SetFillOpacity(GetOpacity());
        Rect line_box;
        // The box of the segment is joined with that of the ending below, so that Rect grows to
        // cover both.
        path.GetBBox(line_box);
        writer.WriteElement(path);
        const auto ending = static_cast<LineEnding::Style>(GetCalloutLineEnding());
        line_box.UnionRect(DrawLineEnding(p2, p1, w, ending, builder, writer.GetImpl(), false));
        // Has to happen before GetRect() is read for SetAppearance at the end, or the stored box
        // would not include the callout.
        ExpandRect(line_box);
    }

    // Helv is the resource name that the default DA uses, whereas the font is created here by its
    // font name, hence the translation. A DA that names no font falls back to Arial.
    std::string font_name = da && !parser.GetFontName().empty() ? parser.GetFontName() : "Arial";
    if (font_name == "Helv") font_name = "Helvetica";
    const Font font = Font::CreateByName(*doc, font_name.c_str(), &contents);
    // Decides how the layout encodes every run: two-byte codes for a composite font, ASCII for a
    // simple one.
    const bool unicode = !font.IsSimple();

    Element* begin = builder.CreateTextBegin(font, size);
    begin->SetPathFill(true);
    begin->SetPathStroke(false);
    GState& text_gs = *begin->GetGState();
    ColorValue text_color;
    const int32_t text_count = GetTextColor(text_color);
    if (text_count > 0) {
        text_gs.SetFillColorSpace(annotdetail::DeviceColorSpace(text_count));
        text_gs.SetFillColor(text_color);
    } else {
        ColorValue red;
        red[0] = 1;
        text_gs.SetFillColorSpace(ColorSpace::CreateDeviceRGB());
        text_gs.SetFillColor(red);
    }
    text_gs.SetStrokeColorSpace(ColorSpace::CreateDeviceRGB());
    text_gs.SetStrokeColor(ColorValue());
    // The same factor as in MeasureText and the layout's line height, though the layout sets a
    // text matrix for each line and does not advance by the leading.
    text_gs.SetLeading(1.2 * size);
    text_gs.SetStrokeOpacity(GetOpacity());
    text_gs.SetFillOpacity(GetOpacity());
    // The layout only adds runs, so the text object must be open before it starts and is closed
    // after it, even when the box leaves no room for text.
    writer.WriteElement(*begin);

    const int32_t rotation = Page::DegreeToRotation(GetRotation());
    // Read afresh, since the box above may already be inset by half the border. The text keeps a
    // full border width away from the edge.
    Rect text_box = GetContentRect();
    if (text_box.x2 - text_box.x1 > w && text_box.y2 - text_box.y1 > w) {
        text_box.Inflate(-w);
        FreeTextLayout(contents, font, unicode, builder, writer)
            .Write(size, text_box, GetQuaddingFormat(), rotation);
    }
    writer.WriteElement(*builder.CreateTextEnd());
    SetAppearance(AddDefaultApp(writer.End(), GetRect()));
}

void FreeText::ChangeRectImpl(const Rect& rect) {
    PLX_ANNOT_VERIFY_VALID();
    // Must be read before Markup's change, which replaces the rectangle that the callout points
    // still refer to.
    Rect old_box = GetRect();
    Markup::ChangeRectImpl(rect);
    BorderStyle bs = GetBorderStyle();
    Rect new_box(rect.x1, rect.y1, rect.x2, rect.y2);
    new_box.Normalize();
    // A border of width 3 cannot fit into a rectangle 2 high, so its width is stored as 0. The
    // test on the old box below then uses 0 as well, and both boxes are mapped without an inset.
    if (new_box.x2 - new_box.x1 <= bs.width || new_box.y2 - new_box.y1 <= bs.width) {
        bs.width = 0;
        SetBorderStyle(bs);
    } else {
        new_box.Inflate(-bs.width / 2);
    }
    if (old_box.x2 - old_box.x1 > bs.width && old_box.y2 - old_box.y1 > bs.width)
        old_box.Inflate(-bs.width / 2);

    Point p1, p2, p3;
    GetCalloutLinePoints(p1, p2, p3);
    // A pointing end that coincides with the knee is taken to mean that there is no callout.
    // Returning here keeps the setter from writing CL and the callout intent into a plain text
    // box.
    if (Common::AlmostEqual(p1.x, p2.x) && Common::AlmostEqual(p1.y, p2.y)) return;
    const RectMapping mapping(old_box, new_box);
    // The setter grows Rect to the mapped points, so Rect can end up larger than the rectangle
    // asked for when the callout reaches outside it.
    SetCalloutLinePoints(mapping.Map(p1), mapping.Map(p2), mapping.Map(p3));
}

} // namespace plx::PDF::Annots
