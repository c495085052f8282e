/*
 * Connects a widget annotation to its form field, reads its colours and caption from the MK
 * dictionary, and draws the frame that the button appearances share. A refresh starts from
 * GetField and stops when the widget has no field. WriteFrame gets the component counts of the two
 * colours from its caller and reads the colours themselves here.
 */
#include "PDF/Annots/Widget.h"

#include "PDF/Annots/AnnotsUtil.h"
#include "PDF/Annots/RoundedRect.h"
#include "PDF/ColorSpace.h"
#include "PDF/Forms/AppearanceCharacteristics.h"
#include "PDF/Forms/DAParser.h"
#include "PDF/Element.h"
#include "PDF/ElementBuilder.h"
#include "PDF/Content/ElementBuilderImpl.h"
#include "PDF/Content/ElementWriterImpl.h"
#include "PDF/Content/GState.h"
#include "PDF/Rect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Annots {

void Widget::RefreshAppearanceImpl() {
    Field field = GetField();
    if (!field.GetSDFObj()) return;
    const Field::Type type = field.GetType();
    if (type == Field::e_button)
        RefreshPushButtonAppearance();
    else if (type == Field::e_check || type == Field::e_radio)
        RefreshCheckAppearance();
    field.RefreshAppearance();
}

Field Widget::GetField() const {
    PLX_ANNOT_VERIFY_VALID();
    Field field(mp_dict);
    // Turned into the empty field, so that callers need only test GetSDFObj() to know whether
    // there is a field.
    if (!field.HasFieldType()) return Field();
    return field;
}

UString Widget::GetDefaultAppearance() const {
    PLX_ANNOT_VERIFY_VALID();
    const SDF::Obj* da = mp_dict->FindObj(SDF::e_DA);
    return da ? da->GetAsPDFText() : UString();
}

ColorValue Widget::GetBorderColor() const {
    return annotdetail::GetMKColor(mp_dict, SDF::e_BC);
}

ColorValue Widget::GetBackgroundColor() const {
    return annotdetail::GetMKColor(mp_dict, SDF::e_BG);
}

UString Widget::GetCaption() const {
    const SDF::Obj* ca = annotdetail::GetMKDict(mp_dict)->FindObj(SDF::e_CA);
    return ca && ca->IsString() ? ca->GetAsPDFText() : UString();
}

void Widget::StripFontOperator(std::string& da) {
    DAParser::StripFontOperator(da);
}

void Widget::WriteFrame(ElementBuilder& builder, ElementWriterImpl& writer, int32_t n_bc,
                        int32_t n_bg, bool ellipse, double cx, double cy, double radius) const {
    // A count of 0 stands for a colour that is not there; with only one colour present, the other
    // kind of painting is switched off below.
    if (n_bc <= 0 && n_bg <= 0) return;
    const BorderStyle border = GetBorderStyle();
    builder.PathBegin();
    if (ellipse) {
        builder.CreateEllipse(cx, cy, radius, radius);
    } else {
        const Rect rect = GetRect();
        // A stroke lies half on each side of its path, so the inset of 0.5 keeps a border of width
        // 1 inside the rectangle: 0 to 100 becomes 0.5 to 99.5.
        AddRoundedRect(builder, Rect(rect.x1 + 0.5, rect.y1 + 0.5, rect.x2 - 0.5, rect.y2 - 0.5),
                       border.horz_radius, border.vert_radius, true);
    }
    builder.PathEnd();
    Element& frame = builder.GetElement();
    GState& gs = *frame.GetGState();
    frame.SetPathStroke(n_bc > 0);
    frame.SetPathFill(n_bg > 0);
    if (n_bc > 0) {
        gs.SetLineWidth(border.width);
        gs.SetStrokeColorSpace(annotdetail::DeviceColorSpace(n_bc));
        gs.SetStrokeColor(GetBorderColor());
        gs.SetStrokeOpacity(1.0);
    }
    if (n_bg > 0) {
        gs.SetFillColorSpace(annotdetail::DeviceColorSpace(n_bg));
        gs.SetFillColor(GetBackgroundColor());
        gs.SetFillOpacity(1.0);
    }
    writer.WriteElement(frame);
}

} // namespace plx::PDF::Annots
