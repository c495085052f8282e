/*
 * Reads and writes the entries of one annotation dictionary in place. The getters look their
 * values up in mp_dict at each call, so changes made through another object over the same
 * dictionary are seen. Most methods first check validity through a shared macro, while HasPage and
 * RefreshAppearance treat an invalid annotation as having nothing to do. RefreshAppearance hands
 * the work to a subtype object made over the same dictionary, whose virtual hooks replace the
 * empty ones here.
 */
#include "PDF/Annot.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "Common/EnumNameMappers.h"
#include "Common/UString.h"
#include "PDF/Annots/AnnotsUtil.h"
#include "SDF/Objects/ArrayValues.h"
#include "PDF/ColorSpace.h"
#include "PDF/Forms/AppearanceCharacteristics.h"
#include "PDF/Page.h"
#include "SDF/Objects/DictIterator.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/NumberCast.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF {

namespace {

// Popups whose parents are popups are followed this far at most; a chain that loops is
// also stopped by the visited set.
constexpr int kMaxParentDepth = 64;

// Indexed by the style value in SetBorderStyle, so the order must follow the enumeration;
// GetBorderStyle maps the same letters back.
const char* const kBorderStyleNames[] = {"S", "D", "B", "I", "U"};

} // namespace

Annot::~Annot() = default;

bool Annot::IsValid() const {
    // Only references can be free; a direct dictionary answers for itself.
    return mp_dict && !(mp_dict->IsIndirect() && mp_dict->IsFree()) && mp_dict->IsDict();
}

int32_t Annot::GetType() const {
    PLX_ANNOT_VERIFY_VALID();
    if (SDF::Obj* subtype = mp_dict->FindObj(SDF::e_Subtype))
        return AnnotTypeNames().GetType(subtype->GetName());
    // A dictionary without a Subtype still counts as a link when it has a URI entry.
    return mp_dict->FindObj(SDF::e_URI) ? e_Link : e_Unknown;
}

Rect Annot::GetRect() const {
    PLX_ANNOT_VERIFY_VALID();
    SDF::Obj* array = mp_dict->FindObj(SDF::e_Rect);
    // All corners at -1 tell the caller that Rect is missing or is not an array of four elements.
    Rect rect(-1.0, -1.0, -1.0, -1.0);
    if (array && array->IsArray() && array->Size() == 4) {
        rect.Attach(array);
        rect.Normalize();
    }
    return rect;
}

void Annot::SetRect(const Rect& rect) {
    PLX_ANNOT_VERIFY_VALID();
    // Works on a copy so that the corners can be put in order without touching the caller's
    // rectangle.
    Rect r(rect.x1, rect.y1, rect.x2, rect.y2);
    r.Normalize();
    mp_dict->PutRect(SDF::e_Rect, r.x1, r.y1, r.x2, r.y2);
}

void Annot::ExpandRect(const Rect& rect) {
    const Rect current = GetRect();
    Rect grown = current;
    grown.UnionRect(rect);
    // A rectangle already covered leaves the dictionary unwritten.
    if (!grown.Equals(current)) SetRect(grown);
}

void Annot::ExpandRectToPoint(double x, double y) {
    Rect rect = GetRect();
    // Relies on GetRect having ordered the corners. A point inside changes no value, yet Rect is
    // written again.
    rect.x2 = std::max(rect.x2, x);
    rect.y2 = std::max(rect.y2, y);
    rect.x1 = std::min(rect.x1, x);
    rect.y1 = std::min(rect.y1, y);
    SetRect(rect);
}

int32_t Annot::GetColorCompNum() const {
    PLX_ANNOT_VERIFY_VALID();
    SDF::Obj* c = mp_dict->FindObj(SDF::e_C);
    return c && c->IsArray() ? static_cast<int32_t>(c->Size()) : 0;
}

ColorValue Annot::GetColor() const {
    PLX_ANNOT_VERIFY_VALID();
    ColorValue color;
    // With no colour components read, the fourth one is set to 1. GetColorAsRGB returns before
    // reaching this case when C is absent or empty.
    if (annotdetail::ReadColor(mp_dict->FindObj(SDF::e_C), color) == 0) color[3] = 1;
    return color;
}

ColorValue Annot::GetColorAsRGB() const {
    const int32_t n = GetColorCompNum();
    ColorValue rgb;
    if (n == 0) return rgb;
    // The component count alone selects the device colour space, so it has to come from the same C
    // array as the values.
    annotdetail::DeviceColorSpace(n).Convert2RGB(GetColor(), rgb);
    return rgb;
}

Annot::BorderStyle Annot::GetBorderStyle() const {
    PLX_ANNOT_VERIFY_VALID();
    BorderStyle bs;
    SDF::Obj* dict = mp_dict->FindObj(SDF::e_BS);
    // A BS dictionary takes full precedence: once it is found, Border is not consulted, even for
    // values that BS lacks.
    if (dict && dict->IsDict()) {
        if (SDF::Obj* w = dict->FindObj(SDF::e_W); w && w->IsNumber()) bs.width = w->GetNumber();
        if (SDF::Obj* d = dict->FindObj(SDF::e_D); d && d->IsArray()) {
            bs.dash.resize(d->Size());
            ReadNumbersUpTo(d, bs.dash.data(), bs.dash.size());
        }
        SDF::Obj* s = dict->FindObj(SDF::e_S);
        // Only one-letter names are recognised; a longer name or an unknown letter leaves the
        // default style.
        if (s && s->IsName() && std::strlen(s->GetName()) == 1) {
            switch (s->GetName()[0]) {
            case 'D':
                bs.style = BorderStyle::e_dashed;
                break;
            case 'B':
                bs.style = BorderStyle::e_beveled;
                break;
            case 'I':
                bs.style = BorderStyle::e_inset;
                break;
            case 'U':
                bs.style = BorderStyle::e_underline;
                break;
            default:
                break;
            }
        }
        return bs;
    }
    SDF::Obj* border = mp_dict->FindObj(SDF::e_Border);
    if (border && border->IsArray()) {
        const size_t n = border->Size();
        if (n > 0) bs.horz_radius = border->GetAt(0)->GetNumber();
        if (n > 1) bs.vert_radius = border->GetAt(1)->GetNumber();
        if (n > 2) bs.width = border->GetAt(2)->GetNumber();
        // The fourth element is the dash array. Anything else in its place means no border,
        // overriding the width just read: [0 0 2 0] gives width 0, while [0 0 2] gives width 2.
        if (n > 3) {
            SDF::Obj* dash = border->GetAt(3);
            if (dash->IsArray()) {
                bs.dash.resize(dash->Size());
                ReadNumbersUpTo(dash, bs.dash.data(), bs.dash.size());
            } else {
                bs.width = 0;
            }
        }
    }
    return bs;
}

void Annot::SetBorderStyle(const BorderStyle& bs) {
    PLX_ANNOT_VERIFY_VALID();
    // The border is written in both forms, Border and BS, so that readers of either find the same
    // width and dashes. The radii have a place only in Border.
    SDF::Obj* border = mp_dict->PutArray(SDF::e_Border);
    border->PushBackNumber(bs.horz_radius);
    border->PushBackNumber(bs.vert_radius);
    border->PushBackNumber(bs.width);
    // An empty dash array is left out rather than replaced by a placeholder, since GetBorderStyle
    // takes a fourth element that is no array as width 0.
    if (!bs.dash.empty()) {
        SDF::Obj* dash = border->PushBackArray();
        for (double d : bs.dash) dash->PushBackNumber(d);
    }
    SDF::Obj* dict = mp_dict->PutDict(SDF::e_BS);
    dict->PutName(SDF::e_Type, SDF::e_Border);
    dict->PutNumber(SDF::e_W, bs.width);
    // Guards the table lookup: a style outside the enumeration is written as "S".
    const bool known = bs.style >= 0 && bs.style <= BorderStyle::e_underline;
    dict->PutName(SDF::e_S, kBorderStyleNames[known ? bs.style : 0]);
    if (!bs.dash.empty()) {
        SDF::Obj* dash = dict->PutArray(SDF::e_D);
        for (double d : bs.dash) dash->PushBackNumber(d);
    }
}

UString Annot::GetContents() const {
    PLX_ANNOT_VERIFY_VALID();
    // A popup shows its parent's text; parents that are popups themselves are followed,
    // and a chain that comes back to a dictionary already seen ends there.
    SDF::Obj* dict = mp_dict;
    // Holds resolved objects, so that two references to one dictionary count as the same. The
    // start is included: if popup A has parent B and B is a popup with parent A, the walk moves to
    // B, fails to insert A and ends with B's text.
    std::unordered_set<const SDF::Obj*> seen{dict->Resolve()};
    for (int depth = 0; depth < kMaxParentDepth && Annot(dict).GetType() == e_Popup; ++depth) {
        SDF::Obj* parent = dict->FindObj(SDF::e_Parent);
        // The validity test comes first because it also covers a missing Parent, which must not be
        // resolved. Breaking here keeps the last good dictionary, so an orphaned popup shows its
        // own text.
        if (!Annot(parent).IsValid() || !seen.insert(parent->Resolve()).second) break;
        dict = parent;
    }
    SDF::Obj* contents = dict->FindObj(SDF::e_Contents);
    return contents && contents->IsString() ? contents->GetAsPDFText() : UString();
}

int32_t Annot::GetRotation() const {
    PLX_ANNOT_VERIFY_VALID();
    const int32_t type = GetType();
    // Widgets and screens keep their angle under R in the appearance characteristics dictionary,
    // other types under Rotate in the annotation itself. A missing angle reads as 0.
    SDF::Obj* holder =
        type == e_Widget || type == e_Screen ? annotdetail::GetMKDict(mp_dict) : mp_dict;
    SDF::Obj* angle =
        holder->FindObj(type == e_Widget || type == e_Screen ? SDF::e_R : SDF::e_Rotate);
    return angle ? SDF::ToInt32(angle->GetNumber()) : 0;
}

bool Annot::HasPage() const {
    SDF::Obj* page = IsValid() ? mp_dict->FindObj(SDF::e_P) : nullptr;
    return page && page->IsDict();
}

int32_t Annot::GetPageRotation() const {
    if (!HasPage()) return 0;
    SDF::Obj* page = mp_dict->FindObj(SDF::e_P);
    // Rotate is an inheritable page attribute, so it may be set on a parent node of the page tree
    // instead of the page.
    return IMPL_PLX_PageGetRotation(IMPL_PLX_PageFindInheritedAttribute(page, "Rotate"));
}

void Annot::SetRefreshCurrentStateOnly() {}

// The default for types that build no appearance of their own: a refresh leaves the existing one
// untouched.
void Annot::RefreshAppearanceImpl() {}

void Annot::ChangeRectImpl(const Rect& rect) {
    SetRect(rect);
}

SDF::Obj* Annot::GetAppearance() const {
    PLX_ANNOT_VERIFY_VALID();
    SDF::Obj* ap = mp_dict->FindObj(SDF::e_AP);
    SDF::Obj* n = ap && ap->IsDict() ? ap->FindObj(SDF::e_N) : nullptr;
    if (!n) return nullptr;
    // Anything but a dictionary is the appearance itself; a dictionary holds one appearance per
    // state.
    if (!n->IsDict()) return n;
    // With AS present, only the named state will do, and the result is null when N has no such
    // entry. The first entry serves only when AS gives no name.
    if (SDF::Obj* as = mp_dict->FindObj(SDF::e_AS); as && as->IsName())
        return n->FindObj(SDF::Name(as->GetName()));
    SDF::DictIterator first = n->DictBegin();
    return first.IsEnd() ? nullptr : first.Value();
}

void Annot::SetAppearance(SDF::Obj* stream, const char* state) {
    PLX_ANNOT_VERIFY_VALID();
    SDF::Obj* ap = mp_dict->FindObj(SDF::e_AP);
    if (!ap) ap = mp_dict->PutDict(SDF::e_AP);
    SDF::Obj* n = ap->FindObj(SDF::e_N);
    // A newly made N is an empty dictionary, so a state passed for an annotation without
    // appearances gets its own entry below.
    if (!n) n = ap->PutDict(SDF::e_N);
    // Without a state, or when N is not a dictionary, the stream replaces the whole of N,
    // including any states it held. AS is not changed here, so selecting the state is left to the
    // caller.
    if (state && n->IsDict())
        n->Put(SDF::Name(state), stream);
    else
        ap->Put(SDF::e_N, stream);
}

std::optional<std::string> Annot::GetActiveAppearanceState() const {
    PLX_ANNOT_VERIFY_VALID();
    SDF::Obj* as = mp_dict->FindObj(SDF::e_AS);
    if (!as) return std::nullopt;
    return std::string(as->GetName());
}

// Turns the stream into a form XObject by filling in its dictionary, and returns the same stream
// for chaining. The box is stored as given, without the corner ordering that SetRect does.
SDF::Obj* Annot::AddDefaultApp(SDF::Obj* stream, const Rect& rect) {
    PLX_VERIFY_AS(stream, "appini", " Annot::AddDefaultApp(): argument is a 0 pointer.");
    stream->PutName(SDF::e_Subtype, SDF::e_Form);
    stream->PutNumber(SDF::e_FormType, 1);
    stream->PutName(SDF::e_Type, SDF::e_XObject);
    stream->PutRect(SDF::e_BBox, rect.x1, rect.y1, rect.x2, rect.y2);
    return stream;
}

void Annot::RefreshAppearance(bool current_state_only) {
    if (!IsValid()) return;
    SDF::Obj* subtype = mp_dict->Get(SDF::e_Subtype).Value();
    // This object may be a plain Annot whose hooks do nothing, so the refresh runs on one created
    // for the subtype. Both share the dictionary, so the result outlives the temporary object.
    std::unique_ptr<Annot> typed = Create(subtype->GetName(), mp_dict);
    // Must be set before the rebuild, which is the only call that can still make use of it.
    if (current_state_only) typed->SetRefreshCurrentStateOnly();
    typed->RefreshAppearanceImpl();
}

} // namespace plx::PDF
