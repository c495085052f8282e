/*
 * Opens installed font files by path, shares the open faces and reads glyph indices, advances and
 * metrics from them. Open looks in a process-wide table of weak references first and goes to
 * FreeType only when no live face exists. The faces are left unsized; measurements are taken in
 * design units and scaled here. Open takes the table's lock before the FreeType mutex, and a
 * closing face takes just the second.
 */
#include "FontSupport/SystemFontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <map>
#include <mutex>
#include <string>

#include "FontSupport/FreeTypeInstance.h"
#include "FontSupport/FreeTypeLibrary.h"
#include "FontSupport/FreeTypeMutex.h"

namespace plx::FontSupport {

namespace {

// The faces open now, by file and face index; an entry goes stale when its last holder
// lets go and is replaced by the next Open.
struct OpenFaces {
    std::mutex lock;
    std::map<std::pair<std::string, int32_t>, std::weak_ptr<SystemFontFace>> faces;
};

OpenFaces& GetOpenFaces() {
    static OpenFaces* open = new OpenFaces; // outlives every face, whatever the exit order
    return *open;
}

int32_t Scaled(long value, uint16_t units_per_em) {
    // Multiplies as double and cuts toward zero: with 2048 units per em, 1229 gives 600 and -483
    // gives -235.
    return static_cast<int32_t>(value * 1000.0 / units_per_em);
}

} // namespace

SystemFontFace::SystemFontFace(FT_Face face, std::shared_ptr<FT::FreeTypeInstance> instance,
                               std::string family)
    : mp_face(face), mp_instance(std::move(instance)), m_family(std::move(family)),
      m_units_per_em(face->units_per_EM) {}

std::shared_ptr<SystemFontFace> SystemFontFace::Open(const SystemFontFile& file) {
    std::shared_ptr<FT::FreeTypeLibrary> library = FT::GetGlobalFreeTypeLibrary();
    if (!library) return nullptr;
    OpenFaces& open = GetOpenFaces();
    // Held through the whole opening, so two threads asking for one file cannot both open it.
    std::lock_guard faces_lock(open.lock);
    // The lookup creates an empty slot when there is none; a failed open leaves it empty and the
    // next call tries again.
    std::weak_ptr<SystemFontFace>& slot = open.faces[{file.path, file.index}];
    if (std::shared_ptr<SystemFontFace> face = slot.lock()) return face;

    FT_Face face = nullptr;
    {
        std::lock_guard ft_lock(FT::GetFreeTypeMutex());
        FT_Open_Args args{};
        args.flags = FT_OPEN_PATHNAME;
        args.pathname = const_cast<char*>(file.path.c_str());
        if (FT_Open_Face(library->Get(), &args, file.index, &face) != 0) return nullptr;
        // Units per em is the divisor in Scaled and GetAdvance, so a face with zero is turned away
        // here.
        if (face->units_per_EM == 0 || !FT_IS_SCALABLE(face)) {
            FT_Done_Face(face);
            return nullptr;
        }
        // A face without a Unicode map is still accepted; GlyphIndexLocked gives glyph 0 when no
        // map is current.
        FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    }
    std::shared_ptr<SystemFontFace> opened(
        new SystemFontFace(face, library->GetInstance(), file.family));
    slot = opened;
    return opened;
}

SystemFontFace::~SystemFontFace() {
    // Released before the members are destroyed, since dropping the last instance reference can
    // lock this mutex again.
    std::lock_guard ft_lock(FT::GetFreeTypeMutex());
    FT_Done_Face(mp_face);
}

uint32_t SystemFontFace::GlyphIndexLocked(uint32_t code, bool is_glyph_index) const {
    if (is_glyph_index) return code;
    return mp_face->charmap ? FT_Get_Char_Index(mp_face, code) : 0;
}

uint32_t SystemFontFace::GetGlyphIndex(uint32_t code, bool is_glyph_index) const {
    std::lock_guard ft_lock(FT::GetFreeTypeMutex());
    return GlyphIndexLocked(code, is_glyph_index);
}

bool SystemFontFace::GetAdvance(uint32_t code, bool is_glyph_index, double& advance) const {
    std::lock_guard ft_lock(FT::GetFreeTypeMutex());
    const uint32_t gid = GlyphIndexLocked(code, is_glyph_index);
    // A caller's glyph index may be out of range, so it is checked first. Without scaling the
    // advance comes in design units: 1139 of 2048 becomes about 556.15, with the fraction kept.
    if (gid >= static_cast<uint32_t>(mp_face->num_glyphs) ||
        FT_Load_Glyph(mp_face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) !=
            0) {
        return false;
    }
    advance = mp_face->glyph->advance.x * 1000.0 / m_units_per_em;
    return true;
}

SystemFontMetrics SystemFontFace::GetMetrics() const {
    std::lock_guard ft_lock(FT::GetFreeTypeMutex());
    const uint16_t upem = m_units_per_em;
    SystemFontMetrics m;
    m.ascent = Scaled(mp_face->ascender, upem);
    m.descent = Scaled(mp_face->descender, upem);
    m.bbox[0] = Scaled(mp_face->bbox.xMin, upem);
    m.bbox[1] = Scaled(mp_face->bbox.yMin, upem);
    m.bbox[2] = Scaled(mp_face->bbox.xMax, upem);
    m.bbox[3] = Scaled(mp_face->bbox.yMax, upem);
    m.fixed_pitch = FT_IS_FIXED_WIDTH(mp_face);
    m.italic = (mp_face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    m.max_width = Scaled(mp_face->max_advance_width, upem);
    m.cell_height = Scaled(mp_face->ascender - mp_face->descender, upem);
    m.avg_width = m.max_width;
    if (const auto* post =
            static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(mp_face, FT_SFNT_POST))) {
        // The angle is 16.16 fixed point: -786432 is -12 degrees.
        m.italic_angle = post->italicAngle / 65536.0;
    }
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(mp_face, FT_SFNT_OS2))) {
        // FreeType marks a missing OS/2 table with version 0xFFFF; the values set above then
        // stand.
        if (os2->version != 0xFFFF) {
            m.avg_width = Scaled(os2->xAvgCharWidth, upem);
            m.italic = m.italic || (os2->fsSelection & 1) != 0;
            if (os2->usWinAscent + os2->usWinDescent > 0) {
                // The Windows descent counts downwards as a positive number, hence a sum here and
                // a difference above: 1854 and 434 of 2048 give 1117.
                m.cell_height = Scaled(long(os2->usWinAscent) + os2->usWinDescent, upem);
            }
        }
    }
    return m;
}

} // namespace plx::FontSupport
