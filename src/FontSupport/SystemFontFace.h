#pragma once

#include <cstdint>
#include <memory>

#include "FontSupport/SystemFontLocator.h"

struct FT_FaceRec_;

namespace plx::FT {
class FreeTypeInstance;
}

namespace plx::FontSupport {

// The metrics of a system font in 1000-unit glyph space, scaled once from its design units.
struct SystemFontMetrics {
    int32_t ascent = 0;
    int32_t descent = 0;
    int32_t bbox[4] = {0, 0, 0, 0}; // left, bottom, right, top
    double italic_angle = 0;        // degrees
    bool fixed_pitch = false;
    bool italic = false;
    int32_t cell_height = 0; // ascent plus descent of the font's line cell
    int32_t avg_width = 0;
    int32_t max_width = 0;
};

// An installed font file opened with FreeType for system-font substitution: the stand-in
// for a font object of the platform. Faces are shared: every font that substitutes the same
// file and face index holds the same SystemFontFace, and the face closes with the last
// holder. Calls on the face run under the process-wide FreeType mutex, which every
// operation here takes itself; the caller must not hold it.
class SystemFontFace {
public:
    // The face of `file`, opened on the process-wide FreeType library; null when the library
    // is not set up or the file does not open as a face with units per em.
    static std::shared_ptr<SystemFontFace> Open(const SystemFontFile& file);
    ~SystemFontFace();
    SystemFontFace(const SystemFontFace&) = delete;
    SystemFontFace& operator=(const SystemFontFace&) = delete;

    // The face; FreeType calls on it run under the FreeType mutex. Valid while this lives.
    FT_FaceRec_* GetFace() const { return mp_face; }
    uint16_t GetUnitsPerEm() const { return m_units_per_em; }

    // The glyph of a character through the face's Unicode map (glyph 0 when it has none, as
    // the platform draws its default character), or `code` itself as a glyph index.
    uint32_t GetGlyphIndex(uint32_t code, bool is_glyph_index) const;
    // The advance of a character's (or glyph index's) glyph in 1000-unit glyph space; false
    // when the glyph does not load.
    bool GetAdvance(uint32_t code, bool is_glyph_index, double& advance) const;
    SystemFontMetrics GetMetrics() const;

private:
    SystemFontFace(FT_FaceRec_* face, std::shared_ptr<FT::FreeTypeInstance> instance,
                   std::string family);
    // The caller holds the FreeType mutex.
    uint32_t GlyphIndexLocked(uint32_t code, bool is_glyph_index) const;

    FT_FaceRec_* mp_face;
    std::shared_ptr<FT::FreeTypeInstance> mp_instance;
    std::string m_family;
    uint16_t m_units_per_em;
};

} // namespace plx::FontSupport
