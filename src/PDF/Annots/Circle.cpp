/*
 * Hands the drawing to the shared RefreshShapeAppearance, passing true for the ellipse.
 */
#include "PDF/Annots/Circle.h"

#include "PDF/Annots/ShapeAppearance.h"

namespace plx::PDF::Annots {

void Circle::RefreshAppearanceImpl() {
    RefreshShapeAppearance(*this, true);
}

} // namespace plx::PDF::Annots
