#pragma once

#include "PDF/Annot.h"
#include "PDF/Annots/Markup.h"
#include "PDF/Annots/RectMapping.h"

namespace plx::PDF {
class GState;
}

namespace plx::PDF::Annots {

class Markup;

// What the geometric kinds (lines, polylines, polygons, squares, circles, ink) share in
// drawing and in following a new rectangle.
namespace ShapeStyle {

// Sets the line of `border` (its width and its dash, from phase 0), the stroke colour of C
// in the device space of its count, the opacity CA for stroking and filling and, with
// `interior`, the fill colour of IC in the device space of its count.
void Apply(GState& gs, const Markup& annot, const Annot::BorderStyle& border, bool interior);

// The mapping of points from the old rectangle onto the new one, both inset by half the
// border width so that points on the border's centre line stay on it. A new rectangle no
// larger than the border width in either direction takes no border: the border width is
// then set to 0 in the annotation (Border and BS) and neither rectangle is inset. The old
// rectangle is inset only when it is larger than the (remaining) border width.
RectMapping InsideBorder(Annot& annot, Rect old_rect, Rect new_rect);

} // namespace ShapeStyle

} // namespace plx::PDF::Annots

#pragma once

namespace plx::PDF::Annots {

class Markup;

// The appearance of the square and circle kinds: one closed path, a rectangle or the
// ellipse inscribed in it, stroked when C has components and filled when IC has.
//
// Without RD the shape is inset by half the border width so that the stroke stays inside
// Rect; a Rect too small for that keeps the shape and grows by half the border width on
// every side instead. With RD the content rectangle is used as it stands. The appearance
// replaces the content of an existing normal appearance stream. Nothing is done for an
// invalid annotation.
void RefreshShapeAppearance(Markup& annot, bool ellipse);

// The annotation class of Subtype /Square: a rectangle in the content rectangle (Rect less
// RD), stroked with C and filled with IC. See ShapeAppearance for how it is drawn.
class Square : public Markup {
public:
    using Markup::Markup;

    void RefreshAppearanceImpl() override;
};

// The annotation class of Subtype /Circle: an ellipse inscribed in the content rectangle
// (Rect less RD), stroked with C and filled with IC. See ShapeAppearance for how it is
// drawn.
class Circle : public Markup {
public:
    using Markup::Markup;

    void RefreshAppearanceImpl() override;
};

} // namespace plx::PDF::Annots
