#include "PDF/Font/TrueTypeFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "Common/Exception.h"
#include "FontSupport/FreeTypeMutex.h"
#include "PDF/Font/Base14Font.h"
#include "PDF/Font/FontNames.h"
#include "PDF/Font/GlyphNameCaches.h"
#include "PDF/Font/Program/GlyphOutline.h"

namespace plx::PDF::Fnt {

namespace {

using FTGuard = std::lock_guard<std::mutex>;

// The size of the buffer FreeType writes a glyph name into.
constexpr FT_UInt kGlyphNameBuffer = 2048;

// The name of a glyph, or empty when the face has none for it.
std::string GlyphName(FT_Face face, FT_UInt glyph) {
    char name[kGlyphNameBuffer];
    if (!FT_HAS_GLYPH_NAMES(face) || glyph > static_cast<FT_UInt>(face->num_glyphs) ||
        FT_Get_Glyph_Name(face, glyph, name, kGlyphNameBuffer) != 0) {
        return std::string();
    }
    return name;
}

// The lowest glyph of every glyph name of a face (glyph 0 excluded), read once per build.
class GlyphNameIndex {
public:
    explicit GlyphNameIndex(FT_Face face) {
        const FT_UInt count = static_cast<FT_UInt>(face->num_glyphs);
        m_names.reserve(count);
        for (FT_UInt glyph = 1; glyph < count; ++glyph) m_names.push_back(GlyphName(face, glyph));
        m_index.reserve(count);
        for (FT_UInt glyph = 1; glyph < count; ++glyph) {
            const std::string& name = m_names[glyph - 1];
            if (!name.empty()) m_index.emplace(name, glyph); // the lowest glyph stays
        }
    }
    uint32_t Find(const char* name) const {
        auto it = m_index.find(name);
        return it == m_index.end() ? 0 : it->second;
    }

private:
    std::vector<std::string> m_names;
    std::unordered_map<std::string_view, uint32_t> m_index;
};

} // namespace

uint32_t FreeTypeGetCharIndex(FT_FaceRec_* face, uint32_t code) {
    const uint32_t glyph = GetSymbolAwareCharIndex(face, code);
    if (glyph == 0 && code == 0x22EF) return GetSymbolAwareCharIndex(face, 0x2026);
    return glyph;
}

TrueTypeFont::TrueTypeFont(SDF::Obj* font_dict) : SimpleFont(font_dict) {
    m_base14_type = ParseStyleSuffix(GetName().c_str());
    PLX_VERIFY_AS(mp_font_descriptor || m_base14_type != Font::e_null,
                  "m_base14_type != Font::e_null", "Non-standard font is missing the descriptor");
    TakeStandardMetrics();
    if (InitBaseEncoding()) {
        m_own_encoding = true;
    } else {
        bool embedded = IsEmbedded();
        if (embedded) {
            if (AddEncodingDifferences()) m_own_encoding = true;
            if (LoadFontProgram()) {
                InitWidths();
                return;
            }
            embedded = IsEmbedded();
        }
        if (!embedded) InstallEncoding(kWinAnsiEncoding, e_winansi_encoding);
    }
    if (!IsEmbedded() &&
        (m_base14_type == Font::e_symbol || m_base14_type == Font::e_zapf_dingbats)) {
        InstallEncoding(*GetBase14Font(m_base14_type).encoding, e_winansi_encoding);
    }
    if (AddEncodingDifferences()) m_own_encoding = true;
    InitWidths();
}

TrueTypeFont::~TrueTypeFont() = default;

bool TrueTypeFont::LoadFontProgram() {
    if (m_table_built.load(std::memory_order_acquire)) return true;
    if (!IsEmbedded()) return false;
    std::lock_guard<std::recursive_mutex> lock(m_font_mutex);
    if (m_table_built.load(std::memory_order_relaxed)) return true;
    if (!FontImpl::LoadFontProgram()) return false;
    BuildGlyphTable();
    m_table_built.store(true, std::memory_order_release);
    return true;
}

bool TrueTypeFont::GetGlyphIndex(uint32_t char_code, uint32_t& glyph_index) {
    glyph_index = 0;
    if (!LoadFontProgram() || char_code >= 256) return false;
    glyph_index = m_gids[char_code];
    return true;
}

void TrueTypeFont::BuildGlyphTable() {
    FT_Face face = GetFace();
    FT_CharMap unicode = nullptr;
    FT_CharMap mac = nullptr;
    FT_CharMap symbol = nullptr;
    for (int i = 0; i < face->num_charmaps; ++i) {
        FT_CharMap map = face->charmaps[i];
        if ((map->platform_id == 3 && map->encoding_id == 1) || map->platform_id == 0) {
            unicode = map;
        }
        if (map->platform_id == 1 && map->encoding_id == 0) mac = map;
        if (map->platform_id == 3 && map->encoding_id == 0) symbol = map;
    }
    // The maps in the order they are preferred, each with the path it takes; the first
    // that the program has wins, else no map and the direct path.
    struct Choice {
        FT_CharMap map;
        CmapPath path;
    };
    const Choice text_order[] = {
        {m_base_encoding == e_macroman_encoding ? mac : nullptr, CmapPath::e_mac},
        {unicode, CmapPath::e_unicode},
        {mac, CmapPath::e_mac},
    };
    const Choice symbol_order[] = {
        {symbol, CmapPath::e_direct},
        {unicode, CmapPath::e_unicode},
        {mac, CmapPath::e_mac},
        {face->num_charmaps > 0 ? face->charmaps[0] : nullptr, CmapPath::e_direct},
    };
    const bool text_font = m_own_encoding && !(m_flags & kSymbolic);
    const std::span<const Choice> order =
        text_font ? std::span<const Choice>(text_order) : std::span<const Choice>(symbol_order);
    FT_CharMap chosen = nullptr;
    CmapPath path = CmapPath::e_direct;
    for (const Choice& choice : order) {
        if (choice.map) {
            chosen = choice.map;
            path = choice.path;
            break;
        }
    }
    bool selected = false;
    {
        FTGuard ft(FT::GetFreeTypeMutex());
        selected = chosen && FT_Set_Charmap(face, chosen) == 0;
    }
    const bool glyph_names = !selected && FT_HAS_GLYPH_NAMES(face);
    // The Unicode path reads the Unicode table, which is built from the encoding as it
    // stands before the table fills unnamed codes.
    if (path == CmapPath::e_unicode) EnsureUnicodeTable();
    std::lock_guard<std::mutex> lock(m_font_lock);
    m_gids.fill(0);
    switch (path) {
    case CmapPath::e_mac:
        FillMacPath(face, glyph_names);
        break;
    case CmapPath::e_unicode:
        FillUnicodePath(face, glyph_names);
        break;
    case CmapPath::e_direct:
        // Symbol offsets when the symbol map was chosen, or when there is neither a chosen
        // map nor a symbol map.
        FillDirectPath(face, glyph_names, chosen == symbol);
        break;
    }
    if (FT_HAS_GLYPH_NAMES(face)) MatchGlyphNames(face);
}

void TrueTypeFont::NameFromProgram(FT_FaceRec_* face, size_t code) {
    const std::string name = GlyphName(face, m_gids[code]);
    if (!name.empty()) m_encoding[code] = KeepGlyphName(name.c_str());
}

void TrueTypeFont::NameUnnamedCode(size_t code) {
    if (!m_encoding[code]) {
        m_encoding[code] =
            kWinAnsiEncoding[code] ? kWinAnsiEncoding[code] : kStandardEncoding[code];
    }
}

void TrueTypeFont::FillMacPath(FT_FaceRec_* face, bool glyph_names) {
    const MacRomanCodeMap& mac_codes = GetMacRomanCodeMap();
    FTGuard ft(FT::GetFreeTypeMutex());
    for (size_t code = 0; code < 256; ++code) {
        if (m_encoding[code]) {
            auto it = mac_codes.find(m_encoding[code]);
            if (it != mac_codes.end()) m_gids[code] = FreeTypeGetCharIndex(face, it->second);
        }
        if (m_gids[code] != 0) continue;
        m_gids[code] = FreeTypeGetCharIndex(face, static_cast<uint32_t>(code));
        if (glyph_names) NameFromProgram(face, code);
        if (!m_encoding[code]) {
            m_encoding[code] =
                kMacRomanEncoding[code] ? kMacRomanEncoding[code] : kStandardEncoding[code];
        }
    }
}

void TrueTypeFont::FillUnicodePath(FT_FaceRec_* face, bool glyph_names) {
    bool named = false;
    {
        FTGuard ft(FT::GetFreeTypeMutex());
        for (size_t code = 0; code < 256; ++code) {
            if (const char* name = m_encoding[code]) {
                m_gids[code] = m_unicode[code] == kNoUnicode
                                   ? FT_Get_Name_Index(face, const_cast<char*>(name))
                                   : FreeTypeGetCharIndex(face, m_unicode[code]);
            }
            if (m_gids[code] != 0) continue;
            m_gids[code] = FreeTypeGetCharIndex(face, static_cast<uint32_t>(code));
            if (m_gids[code] == 0 || m_encoding[code]) continue;
            if (glyph_names) NameFromProgram(face, code);
            NameUnnamedCode(code);
            named = true;
        }
    }
    // A code named here was found in the program's Unicode map: its character is the one
    // its new name stands for, not the stand-in of an unnamed code. Without a named base
    // encoding the table is built with the font, before anyone reads the Unicode table.
    if (named && m_base_encoding == e_no_encoding) BuildUnicodeTable();
}

void TrueTypeFont::FillDirectPath(FT_FaceRec_* face, bool glyph_names, bool symbol_offsets) {
    for (size_t code = 0; code < 256; ++code) NameUnnamedCode(code);
    if (glyph_names) return; // the name pass matches every code
    FTGuard ft(FT::GetFreeTypeMutex());
    for (uint32_t code = 0; code < 256; ++code) {
        m_gids[code] =
            symbol_offsets ? GetSymbolAwareCharIndex(face, code) : FT_Get_Char_Index(face, code);
    }
}

void TrueTypeFont::MatchGlyphNames(FT_FaceRec_* face) {
    bool wanted = false;
    for (size_t code = 0; code < 256; ++code) wanted |= m_gids[code] == 0 && m_encoding[code];
    if (!wanted) return;
    FTGuard ft(FT::GetFreeTypeMutex());
    const GlyphNameIndex index(face);
    for (size_t code = 0; code < 256; ++code) {
        if (m_gids[code] == 0 && m_encoding[code]) m_gids[code] = index.Find(m_encoding[code]);
    }
}

} // namespace plx::PDF::Fnt
