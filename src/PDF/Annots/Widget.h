#pragma once

#include <string>

#include "Common/UString.h"
#include "PDF/Annot.h"
#include "PDF/ColorValue.h"
#include "PDF/Field.h"

namespace plx::PDF {
class ElementBuilder;
}

namespace plx::PDF::Annots {

// The annotation class of Subtype /Widget, the visible part of a form field: it reaches the
// widget's field, its own default appearance and the appearance characteristics of its MK
// dictionary (border and background colours, caption, rotation), and regenerates the
// appearance by field type: push buttons and check boxes or radio buttons here, text and
// choice fields through the field (Field::RefreshAppearance).
//
// The MK readers create an empty MK dictionary in a widget that has none. A refresh may be
// restricted to the current state of a check box or radio button.
class Widget : public Annot {
public:
    using Annot::Annot;

    void SetRefreshCurrentStateOnly() override { m_current_state_only = true; }
    // Dispatches by the field's type; a widget without field does nothing.
    void RefreshAppearanceImpl() override;

    // The field read through the widget's own dictionary (a widget merged with its field or
    // a kid of one inherits the field's entries); an empty field (no dictionary) when no
    // dictionary of the /Parent chain has /FT or the dictionary is free.
    Field GetField() const;
    // The widget's own /DA as text; empty without one.
    UString GetDefaultAppearance() const;
    ColorValue GetBorderColor() const;
    ColorValue GetBackgroundColor() const;
    // MK/CA as text; empty when missing or no string.
    UString GetCaption() const;

    // A rounded rectangle in the MK colours with the caption centred in Helvetica-Bold,
    // turned by the widget rotation. Nothing changes without MK colours or caption.
    void RefreshPushButtonAppearance();
    // The "Off" (frame) and "Yes" (frame and glyph) appearances of a check box or radio
    // button; with the current-state restriction only the state AS names.
    void RefreshCheckAppearance();

    // See DAParser::StripFontOperator.
    static void StripFontOperator(std::string& da);

private:
    // The frame in the MK colours (stroked with BC, filled with BG) when either is there:
    // `ellipse` draws a circle of radius `radius` around (cx, cy) instead.
    void WriteFrame(ElementBuilder& builder, ElementWriterImpl& writer, int32_t n_bc, int32_t n_bg,
                    bool ellipse, double cx, double cy, double radius) const;

    bool m_current_state_only = false;
};

} // namespace plx::PDF::Annots
