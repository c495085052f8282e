/*
 * Turns the Name entry into an icon code and builds that icon's content stream from a colour
 * operator and a ready-made drawing, which StoreIconAppearance then stores as the appearance.
 */
#include "PDF/Annots/FileAttachment.h"

#include <string>

#include "Common/EnumNameMappers.h"
#include "PDF/Annots/IconAppearance.h"
#include "PDF/Annots/IconDrawings.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Annots {

int32_t FileAttachment::GetIcon() const {
    PLX_ANNOT_VERIFY_VALID();
    SDF::Obj* name = mp_dict->FindObj(SDF::e_Name);
    return name ? FileAttachmentIconNames().GetType(name->GetName()) : e_PushPin;
}

void FileAttachment::RefreshAppearanceImpl() {
    PLX_ANNOT_VERIFY_VALID();
    const std::string fill = IconFillOperator(*this);
    std::string content;
    switch (GetIcon()) {
    case e_Graph:
        // The frame sets its own white fill; the colour applies to the bars.
        content = icons::kGraphFrame + fill + icons::kGraphBars;
        break;
    case e_PushPin:
        // The fill operator has to stand before the drawing, because a PDF painting operator uses
        // the colour that is current when it is reached.
        content = fill + icons::kPushPin;
        break;
    case e_Paperclip:
        content = fill + icons::kPaperclip;
        break;
    case e_Tag:
        content = fill + icons::kTag;
        break;
    default:
        PLX_RAISE("invalid enum value");
    }
    StoreIconAppearance(*this, content);
}

} // namespace plx::PDF::Annots
