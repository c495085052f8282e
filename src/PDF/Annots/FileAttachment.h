#pragma once

#include <cstdint>

#include "PDF/Annots/Markup.h"

namespace plx::PDF::Annots {

// The annotation class of Subtype /FileAttachment: an attached file shown as an icon chosen
// by Name (see FileAttachmentIconNames()), on its colour (white without C) in a 20 by 20
// box.
class FileAttachment : public Markup {
public:
    // Icon codes of GetIcon.
    enum Icon : int32_t {
        e_Graph = 0,
        e_PushPin = 1,
        e_Paperclip = 2,
        e_Tag = 3,
        e_Unknown = 4,
    };

    using Markup::Markup;

    // The code of Name; e_PushPin when Name is missing, e_Unknown for a name not listed.
    int32_t GetIcon() const;

    // Raises "invalid enum value" (condition "false") for an unknown icon, before anything
    // is written.
    void RefreshAppearanceImpl() override;
};

} // namespace plx::PDF::Annots
