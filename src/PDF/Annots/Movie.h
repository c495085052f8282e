#pragma once

#include "PDF/Annot.h"

namespace plx::PDF::Annots {

// The annotation class of Subtype /Movie (a movie shown on the page): it keeps the base's behaviour
// and draws no appearance of its own.
class Movie : public Annot {
public:
    using Annot::Annot;
};

} // namespace plx::PDF::Annots
