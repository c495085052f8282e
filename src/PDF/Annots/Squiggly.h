#pragma once

#include "PDF/Annots/TextMarkup.h"

namespace plx::PDF::Annots {

// The annotation class of Subtype /Squiggly: text underlined with a wave. Its appearance strokes a
// wave of alternating arches along the bottom edge of every quadrilateral, their length a fifth of
// its height, and the rectangle grows to the waves.
class Squiggly : public TextMarkup {
public:
    using TextMarkup::TextMarkup;

    void RefreshAppearanceImpl() override;
};

} // namespace plx::PDF::Annots
