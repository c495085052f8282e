#pragma once

#include "PDF/Annots/TextMarkup.h"

namespace plx::PDF::Annots {

// The annotation class of Subtype /StrikeOut: text struck out. Its appearance strokes a line
// through the middle of every quadrilateral, from the middle of its left side to the middle of its
// right.
class StrikeOut : public TextMarkup {
public:
    using TextMarkup::TextMarkup;

    void RefreshAppearanceImpl() override;
};

} // namespace plx::PDF::Annots
