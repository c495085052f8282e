/*
 * Gives access to a line annotation's end points and style entries, and draws the line with its
 * caption, leader lines and endings. The setters repair a missing or short L, whereas the getters
 * only report it, each in its own way. Drawing goes in a fixed order: the caption first, because
 * its layout decides where the two halves of the line begin, then the leader lines, then the
 * shared state and both halves. Each drawn part may enlarge Rect.
 */
#include "PDF/Annots/Line.h"

#include <cmath>
#include <string>

#include "Common/AlmostEqual.h"
#include "Common/UString.h"
#include "PDF/Annots/AnnotsUtil.h"
#include "PDF/Annots/AppearanceFrame.h"
#include "PDF/Annots/FreeText.h"
#include "PDF/Annots/LineGeometry.h"
#include "PDF/Annots/RectMapping.h"
#include "PDF/Annots/Shapes.h"
#include "PDF/Annots/Vec2.h"
#include "PDF/ColorSpace.h"
#include "PDF/Content/ElementBuilderImpl.h"
#include "PDF/Content/ElementWriterImpl.h"
#include "PDF/Font.h"
#include "PDF/Content/GState.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Annots {

namespace {

// Used for measuring, for the text state and for the run; these must agree or the layout will not
// fit the drawn text.
constexpr double kCaptionSize = 12;

// The fallback covers only a missing key; a value of another type still goes to GetNumber.
double NumberOr(const SDF::Obj* dict, const SDF::Name& key, double fallback) {
    const SDF::Obj* value = dict->FindObj(key);
    return value ? value->GetNumber() : fallback;
}

// Entry `index` of the array under `key` when the array is that long, else null.
const SDF::Obj* ArrayEntry(const SDF::Obj* dict, const SDF::Name& key, size_t index) {
    const SDF::Obj* array = dict->FindObj(key);
    return array && array->IsArray() && array->Size() > index ? array->GetAt(index) : nullptr;
}

// Replaces the whole L. Numbers to be kept from the old array must be read before this call, as
// SetEndPoint does in its arguments.
SDF::Obj* NewL(SDF::Obj* dict, double x1, double y1, double x2, double y2) {
    SDF::Obj* l = dict->PutArray(SDF::e_L);
    for (double v : {x1, y1, x2, y2}) l->PushBackNumber(v);
    return l;
}

} // namespace

Line::Line(SDF::Obj* dict) : Markup(dict) {
    // The type test keeps an L from being written into the dictionary of another kind of
    // annotation. A line without L gets 0 0 0 0.
    if (IsValid() && GetType() == Annot::e_Line && !mp_dict->FindObj(SDF::e_L))
        SetEndPoint(Point{0, 0});
}

Point Line::GetStartPoint() const {
    PLX_ANNOT_VERIFY_VALID();
    const SDF::Obj* l = mp_dict->FindObj(SDF::e_L);
    // A missing start is answered with (-1, -1), whereas GetEndPoint raises an error for a missing
    // end.
    if (!l || !l->IsArray() || l->Size() < 2) return Point{-1, -1};
    return Point{l->GetAt(0)->GetNumber(), l->GetAt(1)->GetNumber()};
}

void Line::SetStartPoint(const Point& p) {
    PLX_ANNOT_VERIFY_VALID();
    SDF::Obj* l = mp_dict->FindObj(SDF::e_L);
    // Two entries are enough to edit in place, which leaves the end point untouched; with fewer, a
    // new L is made that ends at (0, 0).
    if (l && l->IsArray() && l->Size() >= 2) {
        l->GetAt(0)->SetNumber(p.x);
        l->GetAt(1)->SetNumber(p.y);
    } else {
        NewL(mp_dict, p.x, p.y, 0, 0);
    }
    ExpandRectToPoint(p.x, p.y);
}

Point Line::GetEndPoint() const {
    PLX_ANNOT_VERIFY_VALID();
    const SDF::Obj* l = mp_dict->FindObj(SDF::e_L);
    if (!l || !l->IsArray() || l->Size() < 3)
        PLX_RAISE("%s", "Line annotation does not have a correct L entry, which is required.");
    // An L of three numbers is accepted, with 0 as the end's y.
    const double y = l->Size() >= 4 ? l->GetAt(3)->GetNumber() : 0;
    return Point{l->GetAt(2)->GetNumber(), y};
}

void Line::SetEndPoint(const Point& p) {
    PLX_ANNOT_VERIFY_VALID();
    SDF::Obj* l = mp_dict->FindObj(SDF::e_L);
    // A missing L and one that is not an array both count as size 0 and lead to a new L. An L of
    // 10 20 30 set to (50, 60) becomes 10 20 50 60.
    const size_t size = l && l->IsArray() ? l->Size() : 0;
    if (size >= 4) {
        l->GetAt(2)->SetNumber(p.x);
        l->GetAt(3)->SetNumber(p.y);
    } else if (size >= 2) {
        // A start point without (or with half of) an end point keeps the start point.
        NewL(mp_dict, l->GetAt(0)->GetNumber(), l->GetAt(1)->GetNumber(), p.x, p.y);
    } else {
        NewL(mp_dict, 0, 0, p.x, p.y);
    }
    ExpandRectToPoint(p.x, p.y);
}

Line::EndingStyle Line::GetStartStyle() const {
    PLX_ANNOT_VERIFY_VALID();
    // Entry 0 of LE belongs to the start and entry 1 to the end. An LE that is not an array, or is
    // too short, means no ending.
    const SDF::Obj* name = ArrayEntry(mp_dict, SDF::e_LE, 0);
    return name ? LineEnding::FromName(name->GetName()) : e_None;
}

Line::EndingStyle Line::GetEndStyle() const {
    PLX_ANNOT_VERIFY_VALID();
    const SDF::Obj* name = ArrayEntry(mp_dict, SDF::e_LE, 1);
    return name ? LineEnding::FromName(name->GetName()) : e_None;
}

double Line::GetLeaderLineLength() const {
    PLX_ANNOT_VERIFY_VALID();
    return NumberOr(mp_dict, SDF::e_LL, 0);
}

double Line::GetLeaderLineExtensionLength() const {
    PLX_ANNOT_VERIFY_VALID();
    return NumberOr(mp_dict, SDF::e_LLE, 0);
}

double Line::GetLeaderLineOffset() const {
    PLX_ANNOT_VERIFY_VALID();
    return NumberOr(mp_dict, SDF::e_LLO, 0);
}

bool Line::GetShowCaption() const {
    PLX_ANNOT_VERIFY_VALID();
    const SDF::Obj* cap = mp_dict->FindObj(SDF::e_Cap);
    return cap ? cap->GetBool() : false;
}

Line::CapPos Line::GetCaptionPosition() const {
    PLX_ANNOT_VERIFY_VALID();
    const SDF::Obj* cp = mp_dict->FindObj(SDF::e_CP);
    // Any value other than the name Top, including a missing one, means inline.
    return cp && cp->IsName() && std::string(cp->GetName()) == "Top" ? e_Top : e_Inline;
}

double Line::GetTextHOffset() const {
    PLX_ANNOT_VERIFY_VALID();
    // CO holds the horizontal offset first and the vertical one second; an absent entry counts as
    // 0.
    const SDF::Obj* v = ArrayEntry(mp_dict, SDF::e_CO, 0);
    return v ? v->GetNumber() : 0;
}

double Line::GetTextVOffset() const {
    PLX_ANNOT_VERIFY_VALID();
    const SDF::Obj* v = ArrayEntry(mp_dict, SDF::e_CO, 1);
    return v ? v->GetNumber() : 0;
}

void Line::ChangeRectImpl(const Rect& rect) {
    PLX_ANNOT_VERIFY_VALID();
    // Taken before the base class overwrites the rectangle, because the mapping starts from the
    // old one.
    const Rect old_rect = GetRect();
    Markup::ChangeRectImpl(rect);
    Rect new_rect = rect;
    new_rect.Normalize();
    const RectMapping mapping(old_rect, new_rect);
    // Both ends are read and mapped before either is written, so an L too short for an end point
    // raises its error while its coordinates are still unchanged.
    const Point start = mapping.Map(GetStartPoint());
    const Point end = mapping.Map(GetEndPoint());
    SetStartPoint(start);
    SetEndPoint(end);
}

void Line::RefreshAppearanceImpl() {
    // Without a colour nothing is drawn, and an existing appearance stays as it is.
    if (!IsValid() || GetColorCompNum() == 0) return;
    const Vec2 p1 = GetStartPoint(), p2 = GetEndPoint();
    // Coinciding ends give no direction for the caption, the leader lines or the endings.
    if (Common::AlmostEqual(p1.x, p2.x) && Common::AlmostEqual(p1.y, p2.y)) return;

    AppearanceFrame frame(*this);
    ElementBuilder& builder = frame.Builder();
    ElementWriterImpl& writer = frame.Writer().GetImpl();
    ElementBuilderImpl& el = frame.Element();
    const ColorValue color = GetColor();
    const ColorSpace cs = annotdetail::DeviceColorSpace(GetColorCompNum());
    const double opacity = GetOpacity();

    // The line is drawn as two halves from the middle outwards: for (0, 0) to (100, 0) both begin
    // at (50, 0). A caption replaces these starts with those of its layout.
    Vec2 first_start = (p1 + p2) / 2.0, second_start = first_start;
    if (GetShowCaption()) {
        const UString text = GetContents();
        const Font font = Font::Create(*mp_dict->GetDoc(), Font::e_helvetica);
        const Rect measured = FreeText::MeasureText(text, font, kCaptionSize, false);
        const bool top = GetCaptionPosition() == e_Top;
        const CaptionLayout layout =
            CaptionLayout::Compute(p1, p2, measured.x2 - measured.x1, measured.y2 - measured.y1,
                                   top, GetTextHOffset(), GetTextVOffset());
        // The group confines the caption's colours, opacity and text settings, so that they do not
        // carry over to the line drawn afterwards.
        writer.WriteElement(*builder.CreateGroupBegin());
        Element* begin = builder.CreateTextBegin(font, kCaptionSize);
        const double c = std::cos(layout.angle), s = std::sin(layout.angle);
        // A rotation by the layout's angle followed by a move to its origin. At 90 degrees the
        // matrix begins 0 1 -1 0, so the text runs upwards.
        begin->SetTextMatrix(c, s, -s, c, layout.origin.x, layout.origin.y);
        GState& gs = *begin->GetGState();
        gs.SetFillColorSpace(cs);
        gs.SetFillColor(color);
        gs.SetStrokeColorSpace(cs);
        gs.SetStrokeColor(color);
        gs.SetLeading(kCaptionSize * 1.2);
        gs.SetFillOpacity(opacity);
        writer.WriteElement(*begin);
        first_start = layout.first_start;
        second_start = layout.second_start;
        Element* run = builder.CreateTextRun(text.ToAscii().c_str(), font, kCaptionSize);
        Rect box;
        // Rect grows only when the run reports a box.
        if (run->GetBBox(box)) ExpandRect(box);
        writer.WriteElement(*run);
        writer.WriteElement(*builder.CreateTextEnd());
        Element* end = builder.CreateGroupEnd();
        if (end->GetType() == Element::e_group_end) writer.WriteElement(*end);
    }

    const BorderStyle border = GetBorderStyle();
    const double ll = GetLeaderLineLength(), lle = GetLeaderLineExtensionLength();
    // Lengths within 0.01 of zero count as absent. The leader offset is not tested, so by itself
    // it draws nothing.
    if (std::fabs(lle) > 0.01 || std::fabs(ll) > 0.01) {
        const LeaderLines leaders = LeaderLines::Compute(p1, p2, ll, lle, GetLeaderLineOffset());
        ElementBuilderImpl& path = frame.BeginPath();
        // Both leader lines are separate subpaths of one path, so they are painted together and
        // yield one box for Rect.
        path.MoveTo(leaders.start_from.x, leaders.start_from.y);
        path.LineTo(leaders.start_to.x, leaders.start_to.y);
        path.MoveTo(leaders.end_from.x, leaders.end_from.y);
        path.LineTo(leaders.end_to.x, leaders.end_to.y);
        ShapeStyle::Apply(*path.GetGState(), *this, border, false);
        ExpandRect(frame.WritePath(true, false));
    }

    // The state the two halves share is written once; their elements then change nothing.
    frame.BeginPath();
    // A path without length: the element is used here for its graphics state, which WriteState
    // puts out ahead of the halves.
    el.MoveTo(p1.x, p1.y);
    el.LineTo(p1.x, p1.y);
    el.MarkReady();
    el.SetPathStroke(true);
    ShapeStyle::Apply(*el.GetGState(), *this, border, true);
    frame.WriteState();

    const bool fill = GetInteriorColorCompNum() > 0;
    // Each half runs from its inner start to the end point, so its ending follows the line's
    // direction there. The box returned is added to Rect, so endings wider than the line are
    // covered too.
    ExpandRect(
        DrawLineEnding(first_start, p1, border.width, GetStartStyle(), builder, writer, fill));
    ExpandRect(
        DrawLineEnding(second_start, p2, border.width, GetEndStyle(), builder, writer, fill));
    frame.Finish();
}

} // namespace plx::PDF::Annots
