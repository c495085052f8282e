#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "PDF/Font/SimpleFont.h"

struct FT_FaceRec_;

namespace plx::PDF::Fnt {

// The simple font of /Subtype /TrueType (and /OpenType). Beyond a simple font it decides
// the encoding a TrueType font starts from and builds, once per font, the glyph index of
// each of the 256 codes from the program's character maps, with fall-backs through glyph
// names. Fonts whose program is not embedded have no table: their glyphs come from a
// substitute.
//
// The table is built under the font's mutex when the program is first loaded (at
// construction for embedded fonts without a named base encoding, else on first need) and
// read without a lock afterwards; building it may fill unnamed encoding entries.
class TrueTypeFont : public SimpleFont {
public:
    // Raises "Non-standard font is missing the descriptor" for a font without descriptor
    // whose name is no standard font, and what SimpleFont's steps raise.
    explicit TrueTypeFont(SDF::Obj* font_dict);
    ~TrueTypeFont() override;

    Font::Type GetType() const override { return Font::e_TrueType; }
    // The code's glyph (0 included, true); 0 and false for codes above 255 and without a
    // usable program.
    bool GetGlyphIndex(uint32_t char_code, uint32_t& glyph_index) override;
    // Opens the program and builds the glyph table on the call that first obtains it.
    bool LoadFontProgram() override;

private:
    enum class CmapPath { e_mac, e_unicode, e_direct };

    // Fills the glyph table from the open face; the font's mutex is held.
    void BuildGlyphTable();
    void FillMacPath(FT_FaceRec_* face, bool glyph_names);
    void FillUnicodePath(FT_FaceRec_* face, bool glyph_names);
    void FillDirectPath(FT_FaceRec_* face, bool glyph_names, bool symbol_offsets);
    // Gives codes still without a glyph the lowest glyph of their encoding name.
    void MatchGlyphNames(FT_FaceRec_* face);
    // Names a code after its glyph in the program, when the program names it.
    void NameFromProgram(FT_FaceRec_* face, size_t code);
    // An unnamed code's WinAnsiEncoding name, else its StandardEncoding name.
    void NameUnnamedCode(size_t code);

    bool m_own_encoding = false;
    std::atomic<bool> m_table_built{false};
    std::array<uint32_t, 256> m_gids{};
};

// The glyph of a character through the face's selected map, trying it at 0xF000, 0xF100
// and 0xF200 above; U+22EF that the face lacks takes the glyph of U+2026. The caller holds
// the FreeType mutex.
uint32_t FreeTypeGetCharIndex(FT_FaceRec_* face, uint32_t code);

} // namespace plx::PDF::Fnt
