#pragma once

#include "PDF/Font/CIDFont.h"

namespace plx::PDF::Fnt {

// The descendant that stands in for the one a Type 0 font lacks or cannot use (none given,
// one of the wrong kind, one whose dictionary the factory refuses). It has no program and no
// descriptor and draws no glyph: the Type 0 font still cuts its codes with its encoding CMap
// and maps them with its /ToUnicode, and its text is placed by the widths given here. Those
// are the /DW and /W of the unusable descendant's dictionary when they can be read, else 1000
// for every CID.
//
// Owned by its Type 0 font's handle on it; it is in no resource cache.
class StandInCIDFont : public CIDFont {
public:
    // `font_dict` gives the widths and the name: the unusable descendant, or the Type 0 font
    // itself, which has no widths. Raises what reading the metrics raises.
    explicit StandInCIDFont(SDF::Obj* font_dict);
    ~StandInCIDFont() override;

    // 1000: there is no program to ask.
    uint16_t GetUnitsPerEm() override;
    bool IsCFF() const override { return false; }
    // No outline: false with empty lists.
    bool GetGlyphPath(uint32_t char_code, std::vector<uint8_t>& oprs, std::vector<double>& pts,
                      bool conics2cubics, const Common::Matrix2D* transform, bool is_glyph_index,
                      uint32_t* glyph_index) override;
    using FontImpl::GetGlyphPath;
    bool DrawsNoGlyphs() const override { return true; }
};

} // namespace plx::PDF::Fnt
