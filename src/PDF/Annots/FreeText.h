#pragma once

#include <cstdint>

#include "PDF/Annots/Markup.h"
#include "PDF/Point.h"

namespace plx {
class UString;
}

namespace plx::PDF {
class ElementBuilder;
class ElementWriter;
class Font;
class GState;
} // namespace plx::PDF

namespace plx::PDF::Annots {

// The annotation class of Subtype /FreeText: text shown directly on the page in a box (the
// content rectangle), with an optional border and background (C) and an optional callout
// line (CL) that points at something. The text is laid out in lines with word wrapping, the
// quadding of Q, the rotation of Rotate and the font and size of DA (a size of 0 picks the
// largest of a ladder of sizes at which the text fits). Its colour is the system's own
// TextColor (red without it), and the border's the system's own LineColor (else the DA
// stroke colour).
//
// Making the object for a FreeText dictionary without DA writes the default DA into it.
class FreeText : public Markup {
public:
    // Intent codes of GetIntentName.
    enum Intent : int32_t {
        e_FreeText = 0,
        e_FreeTextCallout = 1,
        e_FreeTextTypeWriter = 2,
        e_Unknown = 3,
    };

    explicit FreeText(SDF::Obj* dict = nullptr);

    // Puts the default DA " 1 0 0 RG 0 0 1 rg /Helv 12 Tf ".
    void SetDefaultAppearance();
    // Q truncated; 0 when missing.
    int32_t GetQuaddingFormat() const;
    // The intent of IT (e_FreeText when IT is missing).
    int32_t GetIntentName() const;
    // Puts IT /FreeTextCallout.
    void SetIntentName();
    // The points of CL when it has at least four numbers (p3 = p2 with four); otherwise the
    // points are left as they were.
    void GetCalloutLinePoints(Point& p1, Point& p2, Point& p3) const;
    // Puts CL of the three points, sets the callout intent and grows Rect to each point.
    void SetCalloutLinePoints(const Point& p1, const Point& p2, const Point& p3);
    // The line-ending code (LineEndingNames()) of LE, drawn where the callout points; 9
    // (None) when LE is missing or not a name, and for an invalid handle.
    int32_t GetCalloutLineEnding() const;
    // The font size of DA. Raises "FreeText missing required DA entry" (condition
    // "da_obj") without DA.
    double GetFontSize() const;
    // The numbers of TextColor (LineColor) into `color`, at most its four inline
    // components; answers how many (0 without a non-empty array).
    int32_t GetTextColor(ColorValue& color) const;
    int32_t GetLineColor(ColorValue& color) const;

    // The box (0, 0, width, lines * size * 1.2) of `text` in `font` at `size`: lines end at
    // every CR and every LF, and the width is the widest line's. With `unicode` the text
    // goes to the font as two-byte codes, else as ASCII (ToAscii).
    static Rect MeasureText(const UString& text, const Font& font, double size, bool unicode);

    // Draws the background and border of `box` as one element in its own q ... Q: filled
    // with C when C has components, stroked with the border width when it is above
    // 0.0001, with rounded corners when both radii are at least 0.1. `da_state`, when
    // given, supplies colours and opacities first. Raises "operation on invalid object"
    // (condition "IsValid()") for an invalid handle.
    void GenerateBorderAppearance(const Rect& box, ElementWriter& writer, ElementBuilder& builder,
                                  const GState* da_state);

    // Nothing for an invalid handle, or when the content rectangle is smaller than the
    // border width; raises "FreeText missing required DA entry" before drawing without DA.
    void RefreshAppearanceImpl() override;
    // Markup's change, then the border kept inside the new rectangle (lost when it does
    // not fit) and the callout points carried from the old box to the new one.
    void ChangeRectImpl(const Rect& rect) override;

private:
    // Reads an array of colour numbers of this dictionary into `color` (up to its room).
    int32_t ReadColorEntry(const char* key, ColorValue& color) const;
};

} // namespace plx::PDF::Annots
