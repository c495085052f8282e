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

} // namespace plx::PDF::Annots
