// The factory: a font dictionary becomes the implementation of its kind.
#include "PDF/Font/FontImpl.h"

#include "Common/Exception.h"
#include "PDF/Font/CIDFont.h"
#include "PDF/Font/TrueTypeFont.h"
#include "PDF/Font/Type0Font.h"
#include "PDF/Font/Type1Font.h"
#include "PDF/Font/Type3Font.h"

namespace plx::PDF {

// Picks the class from the kind that GetTypeFromObj reads out of /Subtype; its errors, like those
// of the constructors, reach the caller, so a returned pointer is never null.
std::unique_ptr<FontImpl> FontImpl::CreateFromSDF(SDF::Obj* font_dict) {
    switch (GetTypeFromObj(font_dict)) {
    // Also takes unknown subtypes: a name such as /Foo yields kind 0, hence a Type1Font.
    case Font::e_Type1:
        return std::make_unique<Fnt::Type1Font>(font_dict);
    case Font::e_MMType1:
        return std::make_unique<Fnt::MMType1Font>(font_dict);
    case Font::e_TrueType:
        return std::make_unique<Fnt::TrueTypeFont>(font_dict);
    case Font::e_Type3:
        return std::make_unique<Fnt::Type3Font>(font_dict);
    case Font::e_Type0:
        return std::make_unique<Fnt::Type0Font>(font_dict);
    case Font::e_CIDType0:
        return std::make_unique<Fnt::CIDType0Font>(font_dict);
    case Font::e_CIDType2:
        return std::make_unique<Fnt::CIDType2Font>(font_dict);
    }
    // Reached only by a kind without a case above, which raises instead of returning null.
    PLX_RAISE("Not Implemented");
}

} // namespace plx::PDF
