/*
 * Draws the square kind through the shared shape routine, asking for a rectangle.
 */
#include "PDF/Annots/Square.h"

#include "PDF/Annots/ShapeAppearance.h"

namespace plx::PDF::Annots {

void Square::RefreshAppearanceImpl() {
    RefreshShapeAppearance(*this, false);
}

} // namespace plx::PDF::Annots
