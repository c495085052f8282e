/*
 * Chooses between two icon drawings by Name and stores the result, with the annotation's fill
 * colour worked in, as the appearance.
 */
#include "PDF/Annots/Sound.h"

#include <cstring>
#include <string>

#include "PDF/Annots/IconAppearance.h"
#include "PDF/Annots/IconDrawings.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Annots {

int32_t Sound::GetIcon() const {
    PLX_ANNOT_VERIFY_VALID();
    SDF::Obj* name = mp_dict->FindObj(SDF::e_Name);
    if (!name) return e_Unknown;
    // The comparison is exact and sensitive to case.
    if (std::strcmp(name->GetName(), "Speaker") == 0) return e_Speaker;
    if (std::strcmp(name->GetName(), "Mic") == 0) return e_Mic;
    return e_Unknown;
}

void Sound::RefreshAppearanceImpl() {
    PLX_ANNOT_VERIFY_VALID();
    const std::string fill = IconFillOperator(*this);
    // The fill operator stands after the waves, so it takes effect only for the speaker's body;
    // the microphone has it in front.
    const std::string content =
        GetIcon() == e_Mic ? fill + icons::kMic : icons::kSpeakerWaves + fill + icons::kSpeakerBody;
    StoreIconAppearance(*this, content);
}

} // namespace plx::PDF::Annots
