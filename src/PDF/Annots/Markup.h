#pragma once

#include <cstdint>

#include "PDF/Annot.h"

namespace plx::PDF {
class ColorSpace;
}

namespace plx::PDF::Annots {

// The base of the markup kinds (free text, lines, shapes, text markup, icons, stamps, ink,
// caret, redaction): the constant opacity CA, the interior colour IC and the content
// rectangle that RD insets from Rect. Never made by itself: the factory makes the kinds.
//
// Every markup kind grows Rect through ExpandRect so that the content rectangle stays
// where it was (RD grows by what Rect grew); shape kinds that keep RD in step with a new
// rectangle take Markup::ChangeRectImpl.
class Markup : public Annot {
public:
    using Annot::Annot;

    // CA, 1 when absent.
    virtual double GetOpacity() const;

    // The number of entries of IC (0 when IC is missing or not an array).
    int32_t GetInteriorColorCompNum() const;
    // The numbers of IC in order; four zeros when IC is missing, not an array or empty.
    ColorValue GetInteriorColor() const;
    // The device space of IC's component count.
    ColorSpace GetInteriorColorSpace() const;

    // Rect (normalised) reduced by RD (left, bottom, right, top), normalised again; Rect
    // itself without RD.
    Rect GetContentRect() const;
    // Grows Rect, when needed, to hold the normalised `inner` and writes RD so that the
    // content rectangle becomes `inner`.
    void SetContentRect(const Rect& inner);

    void ExpandRect(const Rect& rect) override;
    // Stores the new rectangle and maps the content rectangle from the old rectangle onto
    // it (see RectMapping) when RD is present.
    void ChangeRectImpl(const Rect& rect) override;
};

} // namespace plx::PDF::Annots
