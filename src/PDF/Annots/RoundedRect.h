#pragma once

namespace plx::PDF {
class ElementBuilder;
class Rect;
} // namespace plx::PDF

namespace plx::PDF::Annots {

// Appends to the path being built with `builder` (after PathBegin) a rectangle with elliptical
// corners of radii `rx` and `ry`: from the bottom edge counter-clockwise, each corner an
// arc of a quarter turn. `close` closes the path after the last corner.
void AddRoundedRect(ElementBuilder& builder, const Rect& box, double rx, double ry, bool close);

} // namespace plx::PDF::Annots
