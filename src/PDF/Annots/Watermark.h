#pragma once

#include "PDF/Annot.h"

namespace plx::PDF::Annots {

// The annotation class of Subtype /Watermark (a watermark that prints at a fixed size): it keeps
// the base's behaviour and draws no appearance of its own.
class Watermark : public Annot {
public:
    using Annot::Annot;
};

} // namespace plx::PDF::Annots
