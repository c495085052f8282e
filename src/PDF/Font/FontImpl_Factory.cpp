// The factory: a font dictionary becomes the implementation of its kind.
#include "PDF/Font/FontImpl.h"

#include "Common/Exception.h"
#include "PDF/Font/TrueTypeFont.h"
#include "PDF/Font/Type1Font.h"
#include "PDF/Font/Type3Font.h"

namespace plx::PDF {

std::unique_ptr<FontImpl> FontImpl::CreateFromSDF(SDF::Obj* font_dict) {
    switch (GetTypeFromObj(font_dict)) {
    case Font::e_Type1:
        return std::make_unique<Fnt::Type1Font>(font_dict);
    case Font::e_MMType1:
        return std::make_unique<Fnt::MMType1Font>(font_dict);
    case Font::e_TrueType:
        return std::make_unique<Fnt::TrueTypeFont>(font_dict);
    case Font::e_Type3:
        return std::make_unique<Fnt::Type3Font>(font_dict);
    case Font::e_Type0:
    case Font::e_CIDType0:
    case Font::e_CIDType2:
        break;
    }
    // TODO(#18): Type 0 and CID fonts.
    PLX_RAISE("Not Implemented");
}

} // namespace plx::PDF
