#pragma once

#include <array>
#include <atomic>
#include <mutex>

#include "PDF/Font/SimpleFont.h"

namespace plx::PDF::Fnt {

// The simple font whose glyphs are content streams: each code's glyph is the procedure
// that /CharProcs holds under the code's glyph name, drawn in the glyph space that
// /FontMatrix maps to text space. It has no font program, so the operations that need
// one refuse. Widths are in glyph space, as /Widths gives them.
//
// The glyph-procedure table is built on the first request under the font's own lock and
// read without a lock afterwards. Procedures are borrowed from the document.
class Type3Font : public SimpleFont {
public:
    // Raises the strict lookup's error without /CharProcs, and what SimpleFont's steps
    // raise (no /Widths, bad /Differences, /FirstChar or /LastChar).
    explicit Type3Font(SDF::Obj* font_dict);
    ~Type3Font() override;

    Font::Type GetType() const override { return Font::e_Type3; }
    bool IsEmbedded() override { return true; }
    void SetHMode(bool) override {}
    // /Name, or empty.
    std::string GetName() override;
    std::string GetDescriptorFontName() override { return GetName(); }
    // Refusals: "GetUnitsPerEm() can't be applied to Type3 font." and the like.
    uint16_t GetUnitsPerEm() override;
    using FontImpl::GetGlyphPath;
    bool GetGlyphPath(uint32_t char_code, std::vector<uint8_t>& oprs, std::vector<double>& pts,
                      bool conics2cubics, const Common::Matrix2D* transform, bool is_glyph_index,
                      uint32_t* glyph_index) override;
    SDF::Obj* GetEmbeddedFont() override;
    uint32_t GetEmbeddedFontBufSize() override;
    // /FontMatrix (required: the strict lookup's error without it).
    Common::Matrix2D GetType3FontMatrix() override;
    // The code's glyph procedure, or null. Raises "Invalid charcode" above 255.
    SDF::Obj* GetType3GlyphStream(uint32_t char_code) override;
    // As a simple font, except that a code without Unicode shows as itself from 32 to 255
    // and as U+E000 plus the code (16 bits) otherwise; the answer is false then.
    bool MapToUnicode(uint32_t char_code, char16_t* out, int32_t room, uint32_t& count,
                      bool use_tounicode) override;
    // True when the encoding names no glyph (/Encoding missing, or neither a known base
    // encoding nor differences): no code reaches a procedure, and the codes stand for text.
    bool DrawsNoGlyphs() const override { return m_names_no_glyph; }

private:
    bool m_names_no_glyph = false;
    SDF::Obj* mp_char_procs = nullptr;
    std::array<SDF::Obj*, 256> m_procs{};
    std::atomic<bool> m_procs_built{false};
    std::mutex m_procs_mutex;
};

} // namespace plx::PDF::Fnt
