#pragma once

#include "PDF/Annots/Markup.h"

namespace plx::PDF::Annots {

// The annotation class of Subtype /Redact: marks content that is to be removed. Its
// appearance is a frame just inside Rect, outlined in C (red without C) at the opacity CA,
// over a black fill of at most half opacity. It never changes Rect or RD.
class Redaction : public Markup {
public:
    using Markup::Markup;

    // Does nothing for an invalid annotation.
    void RefreshAppearanceImpl() override;
};

} // namespace plx::PDF::Annots
