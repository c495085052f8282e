#include "PDF/Font/CIDFont.h"

#include <cstring>
#include <memory>

#include "Common/Exception.h"
#include "Filters/Filter.h"
#include "Filters/FilterReader.h"
#include "SDF/Name.h"
#include "SDF/Obj.h"

namespace plx::PDF::Fnt {

namespace {

// The metrics need the dictionary, which the font keeps: checked before they are read.
const SDF::Obj& CheckedFontDict(SDF::Obj* font_dict) {
    PLX_VERIFY(font_dict, "Bad font");
    return *font_dict;
}

} // namespace

CIDFont::CIDFont(SDF::Obj* font_dict) : FontImpl(font_dict), m_metrics(CheckedFontDict(font_dict)) {
    PLX_VERIFY(mp_font_descriptor, "The font is missing a FontDescriptor");
}

CIDFont::~CIDFont() = default;

double CIDFont::GetWidth(uint32_t cid) const {
    return m_metrics.GetWidth(cid);
}

double CIDFont::GetMaxWidth() const {
    return m_metrics.GetMaxWidth();
}

double CIDFont::GetMissingWidth() const {
    return m_metrics.GetDefaultWidth();
}

double CIDFont::GetVerticalAdvance(uint32_t cid, double& pos_vect_x, double& pos_vect_y) const {
    const CIDMetrics::Vertical v = m_metrics.GetVertical(cid);
    pos_vect_x = v.vx;
    pos_vect_y = v.vy;
    return v.w1y;
}

bool CIDFont::MapToUnicode(uint32_t, char16_t*, int32_t, uint32_t&, bool) {
    PLX_RAISE("MapToUnicode() can't be applied to CIDFont font.");
}

const char* const* CIDFont::GetEncoding() {
    PLX_RAISE("GetEncoding() can't be applied to CIDFont font.");
}

bool CIDFont::IsCFF() const {
    PLX_VERIFY(mp_font_descriptor, "CIDFont is missing required FontDescriptor");
    const SDF::Obj* program = mp_font_descriptor->FindObj(SDF::Name(SDF::e_FontFile3));
    if (!program || !program->IsStream()) return false;
    const SDF::Obj* subtype = program->FindObj(SDF::Name(SDF::e_Subtype));
    return subtype && subtype->IsName() && std::strcmp(subtype->GetName(), "CIDFontType0C") == 0;
}

bool CIDFont::GetGlyphIndex(uint32_t cid, uint32_t& glyph_index) {
    glyph_index = 0;
    if (!LoadFontProgram()) return false;
    glyph_index = cid;
    return true;
}

CIDType2Font::CIDType2Font(SDF::Obj* font_dict) : CIDFont(font_dict) {
    const SDF::Obj* map = font_dict->FindObj(SDF::Name(SDF::e_CIDToGIDMap));
    if (!map || !map->IsStream()) return;
    std::unique_ptr<Filters::Filter> data = map->GetDecodedStream();
    Filters::FilterReader reader(data.get());
    for (;;) {
        const int high = reader.Get();
        const int low = high < 0 ? -1 : reader.Get();
        if (low < 0) break; // the end, or an odd last byte
        m_cid_to_gid.push_back(static_cast<uint16_t>((high << 8) | low));
    }
}

bool CIDType2Font::GetGlyphIndex(uint32_t cid, uint32_t& glyph_index) {
    glyph_index = 0;
    if (!LoadFontProgram()) return false;
    if (IsEmbedded() && !m_cid_to_gid.empty()) {
        if (cid >= m_cid_to_gid.size()) return false;
        glyph_index = m_cid_to_gid[cid];
        return true;
    }
    glyph_index = cid;
    return true;
}

} // namespace plx::PDF::Fnt
