#include "PDF/Font/Type3Font.h"

#include <algorithm>

#include "Common/Exception.h"
#include "SDF/Objects/MatrixFromObj.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Fnt {

namespace {

// What `find` answers, or null when an object it reads cannot be read (its header or body
// damaged beyond repair): such an object costs only the glyphs that use it, not every
// string of the font.
template <typename Find>
SDF::Obj* UnlessUnreadable(const Find& find) {
    try {
        return find();
    } catch (const Common::Exception&) {
        return nullptr;
    }
}

} // namespace

Type3Font::Type3Font(SDF::Obj* font_dict) : SimpleFont(font_dict) {
    mp_char_procs = mp_font_dict->Get(SDF::e_CharProcs).Value();
    InitBaseEncoding();
    AddEncodingDifferences();
    m_names_no_glyph = std::none_of(m_encoding.begin(), m_encoding.end(),
                                    [](const char* name) { return name != nullptr; });
    if (m_names_no_glyph)
        NoteDamage("its encoding names no glyph; its codes are read as the characters they "
                   "stand for");
    InitWidths();
    if (SDF::Obj* bbox = mp_font_dict->FindObj(SDF::e_FontBBox)) {
        m_bbox.Attach(bbox);
        m_bbox.Normalize();
    }
}

Type3Font::~Type3Font() = default;

std::string Type3Font::GetName() {
    const SDF::Obj* name = mp_font_dict->FindObj(SDF::e_Name);
    return name && name->IsName() ? name->GetName() : std::string();
}

uint16_t Type3Font::GetUnitsPerEm() {
    PLX_RAISE("GetUnitsPerEm() can't be applied to Type3 font.");
}

bool Type3Font::GetGlyphPath(uint32_t, std::vector<uint8_t>&, std::vector<double>&, bool,
                             const Common::Matrix2D*, bool, uint32_t*) {
    PLX_RAISE("GetGlyphPath() can't be applied to Type3 font.");
}

SDF::Obj* Type3Font::GetEmbeddedFont() {
    PLX_RAISE("GetEmbeddedFont() can't be applied to Type3 font.");
}

uint32_t Type3Font::GetEmbeddedFontBufSize() {
    PLX_RAISE("GetEmbeddedFontBufSize() can't be applied to Type3 font.");
}

Common::Matrix2D Type3Font::GetType3FontMatrix() {
    // Without a matrix of six numbers no glyph of the font would have a place: glyph space
    // then takes the thousand units to the text space unit that Type 3 fonts mostly use.
    const SDF::Obj* matrix = mp_font_dict->FindObj(SDF::e_FontMatrix);
    if (!SDF::IsMatrixArray(matrix)) return Common::Matrix2D(0.001, 0, 0, 0.001, 0, 0);
    return SDF::MatrixFromObj(matrix);
}

SDF::Obj* Type3Font::GetType3GlyphStream(uint32_t char_code) {
    if (!m_procs_built.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(m_procs_mutex);
        if (!m_procs_built.load(std::memory_order_relaxed)) {
            // /CharProcs that is no dictionary gives no glyph a procedure, nor does an entry
            // that is no stream; an object that cannot be read counts as absent.
            SDF::Obj* procs = UnlessUnreadable([this] {
                return mp_char_procs && mp_char_procs->IsDict() ? mp_char_procs : nullptr;
            });
            for (size_t code = 0; code < 256; ++code) {
                if (!procs || !m_encoding[code]) {
                    m_procs[code] = nullptr;
                    continue;
                }
                m_procs[code] = UnlessUnreadable([&] {
                    SDF::Obj* procedure = procs->FindObj(SDF::Name(m_encoding[code]));
                    return procedure && procedure->IsStream() ? procedure : nullptr;
                });
            }
            m_procs_built.store(true, std::memory_order_release);
        }
    }
    PLX_VERIFY_AS(char_code < 256, "char_code<256", "Invalid charcode");
    return m_procs[char_code];
}

bool Type3Font::MapToUnicode(uint32_t char_code, char16_t* out, int32_t room, uint32_t& count,
                             bool use_tounicode) {
    if (room < 1) return false;
    if (SimpleFont::MapToUnicode(char_code, out, room, count, use_tounicode)) return true;
    count = 1;
    if (char_code > 255) {
        out[0] = static_cast<char16_t>(0xE000 + char_code);
    } else if (char_code >= 32) {
        out[0] = static_cast<char16_t>(char_code);
    }
    return false;
}

} // namespace plx::PDF::Fnt
