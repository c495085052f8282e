#pragma once

#include "PDF/Annots/TextMarkup.h"

namespace plx::PDF::Annots {

// The annotation class of Subtype /Highlight: text marked as with a highlighter pen. Its appearance
// fills every quadrilateral with C (yellow without C) in the Multiply blend mode, so that the text
// shows through.
class Highlight : public TextMarkup {
public:
    using TextMarkup::TextMarkup;

    void RefreshAppearanceImpl() override;
};

} // namespace plx::PDF::Annots
