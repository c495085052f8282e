// The substitute of a font without a usable program: chosen once on first need, it gives
// outlines, advances and descriptor metrics in the font's place.
#include "PDF/Font/FontImpl.h"

#include "Common/Exception.h"

namespace plx::PDF {

// TODO(#18): font substitution (font files, system fonts, the font's own standard font and
// the standard fall-back) replaces these.

bool FontImpl::LoadSubstituteFont() {
    PLX_RAISE("Not Implemented");
}

void FontImpl::ReleaseSubstituteFont() {}

uint16_t FontImpl::SubstituteUnitsPerEm() const {
    return 1000;
}

bool FontImpl::GetSubstGlyphPath(uint32_t, std::vector<uint8_t>&, std::vector<double>&, bool,
                                 const Common::Matrix2D*) {
    PLX_RAISE("Not Implemented");
}

SDF::Obj* FontImpl::InitSubstFontDescriptor() {
    PLX_RAISE("Not Implemented");
}

int32_t FontImpl::GetSubstGlyphWidth(uint32_t) {
    PLX_RAISE("Not Implemented");
}

} // namespace plx::PDF
