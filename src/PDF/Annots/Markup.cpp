/*
 * Reads the opacity and interior colour of markup annotations and keeps the content rectangle
 * consistent with Rect. RD holds distances from Rect's edges, so a change to Rect alone would move
 * the content. The methods that change Rect therefore read the content rectangle first, store
 * Rect, and then have SetContentRect write RD anew.
 */
#include "PDF/Annots/Markup.h"

#include "PDF/Annots/AnnotsUtil.h"
#include "PDF/Annots/RectMapping.h"
#include "PDF/ColorSpace.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Annots {

double Markup::GetOpacity() const {
    PLX_ANNOT_VERIFY_VALID();
    SDF::Obj* ca = mp_dict->FindObj(SDF::e_CA);
    return ca ? ca->GetNumber() : 1.0;
}

int32_t Markup::GetInteriorColorCompNum() const {
    PLX_ANNOT_VERIFY_VALID();
    SDF::Obj* ic = mp_dict->FindObj(SDF::e_IC);
    return ic && ic->IsArray() ? static_cast<int32_t>(ic->Size()) : 0;
}

ColorValue Markup::GetInteriorColor() const {
    PLX_ANNOT_VERIFY_VALID();
    ColorValue color;
    annotdetail::ReadColor(mp_dict->FindObj(SDF::e_IC), color);
    return color;
}

ColorSpace Markup::GetInteriorColorSpace() const {
    return annotdetail::DeviceColorSpace(GetInteriorColorCompNum());
}

Rect Markup::GetContentRect() const {
    Rect rect = GetRect();
    SDF::Obj* rd = mp_dict->FindObj(SDF::e_RD);
    if (rd) {
        Rect d;
        d.Attach(rd);
        rect.x1 += d.x1;
        rect.y1 += d.y1;
        rect.x2 -= d.x2;
        rect.y2 -= d.y2;
        // Insets wider than the rectangle cross its edges: 0 to 10 with 6 on both sides gives 6
        // and 4, which are swapped.
        rect.Normalize();
    }
    return rect;
}

void Markup::SetContentRect(const Rect& inner) {
    Rect in(inner.x1, inner.y1, inner.x2, inner.y2);
    in.Normalize();
    Rect rect = GetRect();
    // One union always holds the inner rectangle (min and max are exact), so there is no
    // need to read the rectangle back and try again; that also ends for numbers that never
    // compare (NaN).
    const bool inside =
        in.x1 >= rect.x1 && in.y1 >= rect.y1 && in.x2 <= rect.x2 && in.y2 <= rect.y2;
    if (!inside) {
        rect.UnionRect(in);
        SetRect(rect);
        // RD must be measured from the rectangle as it is now stored.
        rect = GetRect();
    }
    SDF::Obj* rd = mp_dict->PutArray(SDF::e_RD);
    // Rect [0 0 100 50] with inner [10 5 90 45] gives RD [10 5 10 5].
    rd->PushBackNumber(in.x1 - rect.x1);
    rd->PushBackNumber(in.y1 - rect.y1);
    rd->PushBackNumber(rect.x2 - in.x2);
    rd->PushBackNumber(rect.y2 - in.y2);
}

void Markup::ExpandRect(const Rect& rect) {
    // Taken before Rect grows. If the left edge moves from 0 to -5 and the content starts at 10,
    // the left inset goes from 10 to 15.
    const Rect content = GetContentRect();
    Annot::ExpandRect(rect);
    if (mp_dict->FindObj(SDF::e_RD)) SetContentRect(content);
}

void Markup::ChangeRectImpl(const Rect& rect) {
    // Both rectangles must be read before SetRect, as they are the source side of the mapping.
    const Rect old_rect = GetRect();
    const Rect old_content = GetContentRect();
    SetRect(rect);
    if (!mp_dict->FindObj(SDF::e_RD)) return;
    Rect new_rect(rect.x1, rect.y1, rect.x2, rect.y2);
    new_rect.Normalize();
    SetContentRect(RectMapping(old_rect, new_rect).Map(old_content));
}

} // namespace plx::PDF::Annots
