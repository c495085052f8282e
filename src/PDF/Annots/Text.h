#pragma once

#include <cstdint>

#include "PDF/Annots/Markup.h"

namespace plx::PDF::Annots {

// The annotation class of Subtype /Text: a note shown as an icon chosen by Name (see
// TextIconNames()). Its appearance is the icon on its colour (white without C), in a 20 by
// 20 box, turned with the page when the note has one.
class Text : public Markup {
public:
    // Icon codes of GetIcon.
    enum Icon : int32_t {
        e_Comment = 0,
        e_Key = 1,
        e_Help = 2,
        e_NewParagraph = 3,
        e_Paragraph = 4,
        e_Insert = 5,
        e_Note = 6,
        e_Unknown = 7,
    };

    using Markup::Markup;

    // The code of Name; e_Note when Name is missing, e_Unknown for a name not listed.
    int32_t GetIcon() const;

    // An unknown icon is drawn as a note.
    void RefreshAppearanceImpl() override;
};

} // namespace plx::PDF::Annots
