#pragma once

#include <cstdint>

#include "PDF/Annots/Markup.h"
#include "PDF/Point.h"

namespace plx::PDF {
class ElementBuilderImpl;
}

namespace plx::PDF::Annots {

// The base of the text-markup kinds (Highlight, Underline, Squiggly, StrikeOut): markup
// over runs of text given as quadrilaterals in QuadPoints, eight numbers each. Without a
// usable QuadPoints the rectangle is the one quadrilateral. Never made by itself.
class TextMarkup : public Markup {
public:
    using Markup::Markup;

    // QuadPoints' size / 8 (rounded down); 1 when QuadPoints is missing or not an array.
    int32_t GetQuadPointCount() const;
    // Quadrilateral `index`, counter-clockwise from the lower left when its corners are in
    // the upper-left, upper-right, lower-left, lower-right order (edges 2-3 and 4-1 cross),
    // else as stored. Without at least 8 numbers in QuadPoints: the rectangle's corners
    // counter-clockwise from the lower left, whatever the index. Raises "index out of
    // bounds." for an index past the array.
    QuadPoint GetQuadPoint(int32_t index) const;
    // Writes quadrilateral `index` as given (padding QuadPoints with zeros up to it) and
    // grows Rect to hold each corner.
    void SetQuadPoint(int32_t index, const QuadPoint& quad);

    // Markup's change, then every quadrilateral mapped from the old rectangle onto the new
    // one (see RectMapping).
    void ChangeRectImpl(const Rect& rect) override;

protected:
    // The frame of the stroked kinds (underline, squiggly, strike-out): the shared stroke
    // state on the first element (the border's width and dash, C in the device space of its
    // count, black CMYK without C, and the opacity for strokes), then for every
    // quadrilateral the path that `shape` builds on the element, stroked; with `grow` the
    // rectangle grows to each stroke (keeping the content rectangle).
    using QuadShape = void (*)(ElementBuilderImpl& path, const QuadPoint& quad);
    void StrokeQuads(QuadShape shape, bool grow);
};

// The annotation class of Subtype /Highlight: text marked as with a highlighter pen. Its appearance
// fills every quadrilateral with C (yellow without C) in the Multiply blend mode, so that the text
// shows through.
class Highlight : public TextMarkup {
public:
    using TextMarkup::TextMarkup;

    void RefreshAppearanceImpl() override;
};

// The annotation class of Subtype /Underline: text underlined. Its appearance strokes the bottom
// edge of every quadrilateral, and the rectangle grows to the strokes.
class Underline : public TextMarkup {
public:
    using TextMarkup::TextMarkup;

    void RefreshAppearanceImpl() override;
};

// The annotation class of Subtype /StrikeOut: text struck out. Its appearance strokes a line
// through the middle of every quadrilateral, from the middle of its left side to the middle of its
// right.
class StrikeOut : public TextMarkup {
public:
    using TextMarkup::TextMarkup;

    void RefreshAppearanceImpl() override;
};

// The annotation class of Subtype /Squiggly: text underlined with a wave. Its appearance strokes a
// wave of alternating arches along the bottom edge of every quadrilateral, their length a fifth of
// its height, and the rectangle grows to the waves.
class Squiggly : public TextMarkup {
public:
    using TextMarkup::TextMarkup;

    void RefreshAppearanceImpl() override;
};

} // namespace plx::PDF::Annots
