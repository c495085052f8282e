#pragma once

#include "PDF/Annots/TextMarkup.h"

namespace plx::PDF::Annots {

// The annotation class of Subtype /Underline: text underlined. Its appearance strokes the bottom
// edge of every quadrilateral, and the rectangle grows to the strokes.
class Underline : public TextMarkup {
public:
    using TextMarkup::TextMarkup;

    void RefreshAppearanceImpl() override;
};

} // namespace plx::PDF::Annots
