#pragma once

#include "PDF/Annot.h"

namespace plx::PDF::Annots {

// The annotation class of Subtype /Screen (a screen region for media playback): it keeps the base's
// behaviour and draws no appearance of its own.
class Screen : public Annot {
public:
    using Annot::Annot;
};

} // namespace plx::PDF::Annots
