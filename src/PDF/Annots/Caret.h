#pragma once

#include <string>

#include "PDF/Annots/Markup.h"

namespace plx::PDF::Annots {

// The annotation class of Subtype /Caret: marks where text is to be inserted. Its
// appearance is a filled caret in the content rectangle, with a paragraph sign to its
// right when the symbol Sy is P.
class Caret : public Markup {
public:
    using Markup::Markup;

    // The Sy name, "None" when Sy is missing. Raises "Operation on invalid object" for an
    // invalid annotation.
    std::string GetSymbol() const;

    // Grows a Rect narrower or lower than 2 units by 2 on every side, resets RD to 0.5 on
    // every side and draws the caret in C at the opacity CA; the paragraph sign grows Rect
    // by 10 to the right and 15 downwards, RD keeping the caret's content rectangle. Does
    // nothing for an invalid annotation.
    void RefreshAppearanceImpl() override;
};

} // namespace plx::PDF::Annots
