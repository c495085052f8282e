#pragma once

#include "PDF/Annot.h"

namespace plx::PDF::Annots {

// The annotation class of Subtype /Popup: the window that shows the text of another
// annotation, its parent. It draws no appearance of its own; Annot::GetContents answers the
// parent's text for it.
class Popup : public Annot {
public:
    using Annot::Annot;

    // A handle over the Parent entry (borrowed like this one), or a handle without
    // dictionary when there is no Parent.
    Annot GetParent() const;
};

} // namespace plx::PDF::Annots
