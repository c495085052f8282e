/*
 * Builds the code-to-glyph-name table of a Type 1 font and turns character codes into glyph
 * indices through it. The constructor settles the names in layers, each able to replace the one
 * before: the base encoding, the program's or the standard names, the built-in set of a symbolic
 * standard font, then the differences. GetGlyphIndex later resolves the finished names against the
 * FreeType face and caches the result, so a name changed after that has no effect. The FreeType
 * calls run under the shared FreeType mutex.
 */
#include "PDF/Font/Type1Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>

#include "Common/Exception.h"
#include "FontSupport/FreeTypeMutex.h"
#include "PDF/Font/Base14Font.h"
#include "PDF/Font/FontNames.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Fnt {

namespace {

using FTGuard = std::lock_guard<std::mutex>;

// The encodings of a Type 1 program's own character maps, in the order they are preferred.
constexpr FT_Encoding kProgramEncodings[] = {FT_ENCODING_ADOBE_CUSTOM, FT_ENCODING_ADOBE_STANDARD,
                                             FT_ENCODING_ADOBE_EXPERT, FT_ENCODING_ADOBE_LATIN_1};

// The size of the buffer FreeType writes a glyph name into.
constexpr FT_UInt kGlyphNameBuffer = 2048;

// The face's own charmap order decides: the first map whose encoding is in the list wins. With
// none, the first map that has any encoding is taken, which may be a Unicode one.
FT_Encoding ChooseProgramEncoding(FT_Face face) {
    for (int i = 0; i < face->num_charmaps; ++i) {
        for (FT_Encoding preferred : kProgramEncodings) {
            if (face->charmaps[i]->encoding == preferred) return preferred;
        }
    }
    for (int i = 0; i < face->num_charmaps; ++i) {
        if (face->charmaps[i]->encoding != FT_ENCODING_NONE) return face->charmaps[i]->encoding;
    }
    return FT_ENCODING_NONE;
}

// Unicode goes through FreeType's own selection, which prefers a map with full 32-bit codes where
// a face has several. When no map matches, the face keeps its current charmap.
void SelectEncoding(FT_Face face, FT_Encoding encoding) {
    if (encoding == FT_ENCODING_UNICODE) {
        FT_Select_Charmap(face, FT_ENCODING_UNICODE);
        return;
    }
    for (int i = 0; i < face->num_charmaps; ++i) {
        if (face->charmaps[i]->encoding == encoding) {
            FT_Set_Charmap(face, face->charmaps[i]);
            return;
        }
    }
}

} // namespace

Type1Font::Type1Font(SDF::Obj* font_dict) : SimpleFont(font_dict) {
    m_base14_type = ParseStyleSuffix(GetName().c_str());
    PLX_VERIFY_AS(mp_font_descriptor || m_base14_type != Font::e_null,
                  "m_base14_type != Font::e_null", "Non-standard font is missing the descriptor");
    TakeStandardMetrics();
    if (!InitBaseEncoding()) {
        if (!IsEmbedded()) {
            InstallEncoding(kStandardEncoding, e_standard_encoding);
        } else {
            try {
                ReadProgramEncoding();
            } catch (const Common::Exception&) {
                // The failure may have left the table cleared or half filled, so all of it is
                // written again. Unwinding has already released the FreeType lock by now.
                DropProgram();
                std::copy(kStandardEncoding.begin(), kStandardEncoding.end(), m_encoding.begin());
            }
        }
    }
    if (!IsEmbedded() &&
        (m_base14_type == Font::e_symbol || m_base14_type == Font::e_zapf_dingbats)) {
        InstallEncoding(*GetBase14Font(m_base14_type).encoding, e_winansi_encoding);
    }
    // This has to follow every step that sets base names, since those overwrite the table and
    // would wipe out the differences.
    AddEncodingDifferences();
    InitWidths();
}

Type1Font::~Type1Font() = default;

void Type1Font::ReadProgramEncoding() {
    // A program that does not open gives no names of its own: its codes read as the standard
    // encoding, as those of a program that fails while it is read do, and /Differences
    // applies on top.
    if (!LoadFontProgram()) {
        std::copy(kStandardEncoding.begin(), kStandardEncoding.end(), m_encoding.begin());
        return;
    }
    // Codes that the walk below does not reach must end up without a name.
    m_encoding.fill(nullptr);
    FT_Face face = GetFace();
    // The selected charmap is state of the face, so one lock covers both the selection and the
    // walk that depends on it.
    FTGuard ft(FT::GetFreeTypeMutex());
    SelectEncoding(face, ChooseProgramEncoding(face));
    const FT_UInt glyph_count = static_cast<FT_UInt>(face->num_glyphs);
    FT_UInt glyph = FT_Get_Char_Index(face, 0);
    FT_ULong code = 0;
    // FT_Get_Next_Char answers only codes above the one given, so code 0 is asked for separately
    // first. If it has no usable glyph, the walk starts at the first mapped code.
    if (glyph == 0 || glyph >= glyph_count) code = FT_Get_Next_Char(face, 0, &glyph);
    char name[kGlyphNameBuffer];
    // The codes come in increasing order and only those below 256 are kept: the walk ends
    // there, however many codes a large charmap holds beyond.
    while (glyph != 0 && code < 256) {
        if (glyph <= glyph_count && FT_HAS_GLYPH_NAMES(face) &&
            FT_Get_Glyph_Name(face, glyph, name, kGlyphNameBuffer) == 0) {
            m_encoding[code] = KeepGlyphName(name);
        }
        // Codes whose glyph index is beyond the face's glyphs are passed over. At the end of the
        // charmap FreeType sets the glyph to 0, which ends both loops.
        do {
            code = FT_Get_Next_Char(face, code, &glyph);
        } while (glyph != 0 && glyph >= glyph_count && code < 256);
    }
}

// The decision rests on the declared /Subtype alone: an /OpenType program answers false, whatever
// outlines it holds.
bool Type1Font::IsCFF() const {
    if (!mp_font_descriptor) return false;
    const SDF::Obj* program = mp_font_descriptor->FindObj(SDF::e_FontFile3);
    if (!program) return false;
    const char* subtype = program->Get(SDF::e_Subtype).Value()->GetName();
    return std::strcmp(subtype, "Type1C") == 0 || std::strcmp(subtype, "CIDFontType0C") == 0;
}

// A program that fails to load is not remembered as failed, so the next call tries again; the
// range check comes after that, and a code above 255 then gets false instead of an error.
bool Type1Font::GetGlyphIndex(uint32_t char_code, uint32_t& glyph_index) {
    if (!m_gid_built.load(std::memory_order_acquire)) {
        if (!LoadFontProgram()) {
            glyph_index = 0;
            return false;
        }
        std::lock_guard<std::mutex> lock(m_gid_mutex);
        // Another thread may have filled the table while this one waited for the lock.
        if (!m_gid_built.load(std::memory_order_relaxed)) {
            FT_Face face = GetFace();
            FTGuard ft(FT::GetFreeTypeMutex());
            for (size_t code = 0; code < 256; ++code) {
                m_gids[code] = m_encoding[code]
                                   ? FT_Get_Name_Index(face, const_cast<char*>(m_encoding[code]))
                                   : 0;
            }
            // The release store pairs with the acquire load above: a thread that sees true also
            // sees the filled table.
            m_gid_built.store(true, std::memory_order_release);
        }
    }
    PLX_VERIFY_AS(char_code < 256, "char_code<256", "Invalid charcode");
    glyph_index = m_gids[char_code];
    return true;
}

} // namespace plx::PDF::Fnt
