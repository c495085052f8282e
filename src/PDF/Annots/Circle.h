#pragma once

#include "PDF/Annots/Markup.h"

namespace plx::PDF::Annots {

// The annotation class of Subtype /Circle: an ellipse inscribed in the content rectangle
// (Rect less RD), stroked with C and filled with IC. See ShapeAppearance for how it is
// drawn.
class Circle : public Markup {
public:
    using Markup::Markup;

    void RefreshAppearanceImpl() override;
};

} // namespace plx::PDF::Annots
