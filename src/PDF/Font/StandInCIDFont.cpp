/*
 * Answers with a fixed em of 1000 units and no outline for any glyph, clearing the caller's lists
 * so that nothing from an earlier glyph stays in them.
 */
#include "PDF/Font/StandInCIDFont.h"

namespace plx::PDF::Fnt {

StandInCIDFont::StandInCIDFont(SDF::Obj* font_dict) : CIDFont(font_dict, WithoutDescriptor{}) {}

StandInCIDFont::~StandInCIDFont() = default;

uint16_t StandInCIDFont::GetUnitsPerEm() {
    return 1000;
}

bool StandInCIDFont::GetGlyphPath(uint32_t, std::vector<uint8_t>& oprs, std::vector<double>& pts,
                                  bool, const Common::Matrix2D*, bool, uint32_t* glyph_index) {
    oprs.clear();
    pts.clear();
    if (glyph_index) *glyph_index = 0;
    return false;
}

} // namespace plx::PDF::Fnt
