#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "PDF/Font/SimpleFont.h"

namespace plx::PDF::Fnt {

// The font of /Subtype /Type1 (and of every /Subtype the factory does not know). Its
// program, when embedded, is a Type 1 program (/FontFile), a CFF program (/FontFile3
// /Type1C) or an OpenType program (/FontFile3 /OpenType). Without a descriptor it must be
// one of the 14 standard fonts, whose record gives its metrics.
//
// The encoding comes from /Encoding, else from the program's own encoding, else
// StandardEncoding; a standard Symbol or ZapfDingbats font that is not embedded keeps its
// built-in encoding. Glyph indices of the 256 codes are looked up by their glyph names
// once, on the first GetGlyphIndex, and read without a lock afterwards.
class Type1Font : public SimpleFont {
public:
    // Raises "Non-standard font is missing the descriptor" for a font without descriptor
    // whose name is no standard font, and what SimpleFont's steps raise.
    explicit Type1Font(SDF::Obj* font_dict);
    ~Type1Font() override;

    Font::Type GetType() const override { return Font::e_Type1; }
    // Whether the program is CFF (/FontFile3 /Type1C or /CIDFontType0C).
    bool IsCFF() const override;
    // The glyph of the code's glyph name (0 for a code without one, still true); 0 and
    // false without a usable program. Raises "Invalid charcode" for codes above 255.
    bool GetGlyphIndex(uint32_t char_code, uint32_t& glyph_index) override;

private:
    // Reads the program's own encoding into the glyph names.
    void ReadProgramEncoding();

    std::atomic<bool> m_gid_built{false};
    std::array<uint32_t, 256> m_gids{};
    std::mutex m_gid_mutex;
};

// The font of /Subtype /MMType1: a Type 1 font of another kind number.
class MMType1Font : public Type1Font {
public:
    using Type1Font::Type1Font;
    Font::Type GetType() const override { return Font::e_MMType1; }
};

} // namespace plx::PDF::Fnt
