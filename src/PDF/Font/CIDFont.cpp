/*
 * Implements the CID-keyed fonts that sit below a Type 0 font: widths and vertical metrics by CID,
 * the step from CID to glyph index, and the set of glyphs worth using. Metrics come from
 * m_metrics, read from the dictionary; fonts marked with the e__CharSet key measure missing widths
 * from the substitute font and store them back. CIDType2Font adds the /CIDToGIDMap on top. Methods
 * that need glyphs call LoadFontProgram first and give up quietly when it fails.
 */
#include "PDF/Font/CIDFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

#include "Common/Exception.h"
#include "Filters/Filter.h"
#include "Filters/FilterReader.h"
#include "FontSupport/FreeTypeMutex.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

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
    // Only the key's presence counts, not its value; it switches GetWidth from the default width
    // to measuring.
    m_measures_widths = font_dict->FindObj(SDF::Name(SDF::e__CharSet)) != nullptr;
}

// This form neither demands a descriptor nor looks for the measuring key. IsCFF still raises on
// such a font while it has no descriptor.
CIDFont::CIDFont(SDF::Obj* font_dict, WithoutDescriptor)
    : FontImpl(font_dict, WithoutDescriptor{}), m_metrics(CheckedFontDict(font_dict)) {}

CIDFont::~CIDFont() = default;

// An explicit width wins, then the default width, unless the font measures, in which case the
// default is not used here.
double CIDFont::GetWidth(uint32_t cid) const {
    int32_t width = 0;
    if (m_metrics.FindWidth(cid, width)) return width;
    if (!m_measures_widths) return m_metrics.GetDefaultWidth();
    // Measuring changes only what the font remembers and the dictionary's /W.
    return const_cast<CIDFont*>(this)->MeasuredWidth(cid);
}

// Each CID is measured once per font object: m_measured answers repeats, which also keeps a second
// entry for it out of /W. The lock covers both the map and the dictionary change.
int32_t CIDFont::MeasuredWidth(uint32_t cid) {
    std::lock_guard<std::recursive_mutex> lock(m_font_mutex);
    auto it = m_measured.find(cid);
    if (it != m_measured.end()) return it->second;
    const int32_t width = GetSubstGlyphWidth(cid);
    m_measured.emplace(cid, width);
    SDF::Obj* w = mp_font_dict->FindObj(SDF::Name(SDF::e_W));
    if (!w || !w->IsArray()) w = mp_font_dict->PutArray(SDF::e_W);
    // This writes the "CID [width]" form of /W, so CID 36 with width 556 appends 36 [556].
    w->PushBackNumber(cid);
    w->PushBackArray()->PushBackNumber(width);
    return width;
}

// For a measuring font the result can grow over time, since only widths measured so far are
// counted.
double CIDFont::GetMaxWidth() const {
    int32_t widest = m_metrics.GetMaxWidth();
    if (m_measures_widths) {
        std::lock_guard<std::recursive_mutex> lock(m_font_mutex);
        for (const auto& [cid, width] : m_measured) widest = std::max(widest, width);
    }
    return widest;
}

double CIDFont::GetMissingWidth() const {
    return m_metrics.GetDefaultWidth();
}

double CIDFont::GetVerticalAdvance(uint32_t cid, double& pos_vect_x, double& pos_vect_y) const {
    CIDMetrics::Vertical v = m_metrics.GetVertical(cid);
    if (m_measures_widths && !m_metrics.HasVertical(cid)) {
        // Without vertical metrics of its own, the glyph is centred on its measured width: 555
        // gives 277, the half being cut off.
        v.vx = static_cast<int32_t>(GetWidth(cid) * 0.5);
    }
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

// Only a /FontFile3 stream with subtype CIDFontType0C counts; any other embedded program gives
// false.
bool CIDFont::IsCFF() const {
    PLX_VERIFY(mp_font_descriptor, "CIDFont is missing required FontDescriptor");
    const SDF::Obj* program = mp_font_descriptor->FindObj(SDF::Name(SDF::e_FontFile3));
    if (!program || !program->IsStream()) return false;
    const SDF::Obj* subtype = program->FindObj(SDF::Name(SDF::e_Subtype));
    return subtype && subtype->IsName(SDF::e_CIDFontType0C);
}

// The CID is used as the index without checking it against the program's glyph count. On failure
// the index is 0.
bool CIDFont::GetGlyphIndex(uint32_t cid, uint32_t& glyph_index) {
    glyph_index = 0;
    if (!LoadFontProgram()) return false;
    glyph_index = cid;
    return true;
}

// Adds to gids without clearing it. Drawn glyphs go in, those mapped to white space only when
// skip_blank is false, and blank glyphs that are not white space never. Without a program nothing
// is added.
void CIDFont::BuildGIDSet(std::set<uint32_t>& gids, const Font& unicode_font, bool skip_blank) {
    if (!LoadFontProgram()) return;
    FT_Face face = GetFace();
    // Outlines are looked at under the FreeType lock; Unicode is asked for afterwards, so
    // that a font whose Unicode lookup needs FreeType cannot deadlock here.
    enum : uint8_t { e_unusable, e_blank, e_drawn };
    std::vector<uint8_t> kinds;
    {
        std::lock_guard<std::mutex> ft(FT::GetFreeTypeMutex());
        const FT_Long count = face->num_glyphs;
        if (count <= 0) return;
        kinds.assign(static_cast<size_t>(count), e_unusable);
        for (FT_Long g = 1; g < count; ++g) {
            if (FT_Load_Glyph(face, static_cast<FT_UInt>(g),
                              FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
                // The glyph keeps e_unusable, so one that fails to load is left out whatever
                // skip_blank says.
                continue;
            }
            FT_Glyph glyph = nullptr;
            if (FT_Get_Glyph(face->glyph, &glyph) != 0) continue;
            bool drawn = false;
            if (glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
                const FT_Outline& outline = reinterpret_cast<FT_OutlineGlyph>(glyph)->outline;
                drawn = outline.n_contours > 0 && outline.n_points > 0;
            }
            // FT_Get_Glyph hands out a copy that the caller owns, so it is freed on each pass.
            FT_Done_Glyph(glyph);
            kinds[static_cast<size_t>(g)] = drawn ? e_drawn : e_blank;
        }
    }
    if (!skip_blank) gids.insert(0);
    for (size_t g = 1; g < kinds.size(); ++g) {
        if (kinds[g] == e_unusable) continue;
        char16_t unit = 0;
        uint32_t count = 0;
        // The glyph index itself serves as the character code, so unicode_font must be one where
        // the two agree. There is room for one unit, enough for the white-space test.
        const bool mapped = unicode_font.MapToUnicode(static_cast<uint32_t>(g), &unit, 1, count);
        if (mapped && count >= 1 && IsWhiteSpaceCode(unit)) {
            if (!skip_blank) gids.insert(static_cast<uint32_t>(g));
        } else if (kinds[g] == e_drawn) {
            gids.insert(static_cast<uint32_t>(g));
        }
    }
}

// A missing map, or one given as a name such as /Identity, leaves m_cid_to_gid empty, which the
// other methods read as CID equals glyph index.
CIDType2Font::CIDType2Font(SDF::Obj* font_dict) : CIDFont(font_dict) {
    const SDF::Obj* map = font_dict->FindObj(SDF::Name(SDF::e_CIDToGIDMap));
    if (!map || !map->IsStream()) return;
    std::unique_ptr<Filters::Filter> data = map->GetDecodedStream();
    Filters::FilterReader reader(data.get());
    // A CID is at most 65,535, so the map ends there: the rest of a longer stream, which
    // inflates up to the limit of decoded bytes, would cost time and memory in every font
    // that shares it and map no code.
    while (m_cid_to_gid.size() < kMaxMappedCIDs) {
        const int high = reader.Get();
        const int low = high < 0 ? -1 : reader.Get();
        if (low < 0) break; // the end, or an odd last byte
        // Entries are two bytes, high byte first: 0x01 0x2C at positions 600 and 601 maps CID 300
        // to glyph 300.
        m_cid_to_gid.push_back(static_cast<uint16_t>((high << 8) | low));
    }
}

// The map applies only to an embedded program, as its indices mean nothing in a substitute. A CID
// past its end gives false and index 0.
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

void CIDType2Font::BuildGIDSet(std::set<uint32_t>& gids, const Font& unicode_font,
                               bool skip_blank) {
    std::set<uint32_t> all;
    CIDFont::BuildGIDSet(all, unicode_font, skip_blank);
    if (m_cid_to_gid.empty()) {
        gids.insert(all.begin(), all.end());
        return;
    }
    // Only glyphs that some CID reaches are kept, so glyph 0 needs a map entry too. CIDs sharing a
    // glyph add it once.
    for (const uint16_t gid : m_cid_to_gid) {
        if (all.count(gid)) gids.insert(gid);
    }
}

} // namespace plx::PDF::Fnt
