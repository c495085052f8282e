#include "PDF/Annots/Text.h"

#include <cstdio>
#include <string>

#include "Common/EnumNameMappers.h"
#include "PDF/Annots/IconAppearance.h"
#include "PDF/Annots/IconDrawings.h"
#include "PDF/Page.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Annots {

namespace {

const char* const kDrawings[] = {icons::kComment,      icons::kKey,       icons::kHelp,
                                 icons::kNewParagraph, icons::kParagraph, icons::kInsert,
                                 icons::kNote};

// The matrix that turns the 20 by 20 icon with a page turned by a quarter, a half or three
// quarters, so that the icon stands upright when the page is viewed.
std::string RotationMatrix(int32_t code) {
    char text[64];
    switch (code) {
    case Page::e_90:
        std::snprintf(text, sizeof text, "0 1 -1 0 %g 0 cm ", 20.0);
        return text;
    case Page::e_180:
        std::snprintf(text, sizeof text, " -1 0 0 -1 %g %g cm ", 20.0, 20.0);
        return text;
    case Page::e_270:
        std::snprintf(text, sizeof text, "0 -1 1 0 0 %g cm ", 20.0);
        return text;
    default:
        return "";
    }
}

} // namespace

int32_t Text::GetIcon() const {
    PLX_ANNOT_VERIFY_VALID();
    SDF::Obj* name = mp_dict->FindObj(SDF::e_Name);
    return name ? TextIconNames().GetType(name->GetName()) : e_Note;
}

void Text::RefreshAppearanceImpl() {
    PLX_ANNOT_VERIFY_VALID();
    int32_t icon = GetIcon();
    if (icon < 0 || icon >= e_Unknown) icon = e_Note;
    std::string content = IconFillOperator(*this) + kDrawings[icon];
    const int32_t page_rotation = HasPage() ? GetPageRotation() : 0;
    if (page_rotation != 0) content = "q " + RotationMatrix(page_rotation) + content + " Q ";
    StoreIconAppearance(*this, content);
}

} // namespace plx::PDF::Annots
