#pragma once

#include <cstdint>

#include "PDF/Annots/Markup.h"

namespace plx::PDF::Annots {

// The annotation class of Subtype /Sound: a sound shown as a speaker or a microphone (Name
// "Speaker" or "Mic"), on its colour (white without C) in a 20 by 20 box.
class Sound : public Markup {
public:
    // Icon codes of GetIcon.
    enum Icon : int32_t {
        e_Speaker = 0,
        e_Mic = 1,
        e_Unknown = 2,
    };

    using Markup::Markup;

    // e_Speaker or e_Mic by Name; e_Unknown for any other name and without Name.
    int32_t GetIcon() const;

    // The microphone for e_Mic, the speaker for every other code.
    void RefreshAppearanceImpl() override;
};

} // namespace plx::PDF::Annots
