// The substitute of a font without a usable program: chosen once on first need, it gives
// outlines, advances and descriptor metrics in the font's place.
#include "PDF/Font/FontImpl.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cstring>

#include "Common/Exception.h"
#include "Common/Ligature.h"
#include "Common/UString.h"
#include "FontSupport/FreeTypeLibrary.h"
#include "FontSupport/FreeTypeMutex.h"
#include "FontSupport/SystemFontFace.h"
#include "PDF/Font/Base14Font.h"
#include "PDF/Font/Encodings.h"
#include "PDF/Font/Program/FaceMetrics.h"
#include "PDF/Font/FontFileRegistry.h"
#include "PDF/Font/GlyphNameCaches.h"
#include "PDF/Font/Program/GlyphOutline.h"
#include "PDF/Font/GlyphWidthTable.h"
#include "PDF/Font/SystemFonts.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/SDFDoc.h"

namespace plx::PDF {

namespace {

// Font files to substitute for composite fonts by character collection: 0 simple fonts and
// other collections, 1 Japan, 2 Japan2, 3 GB1, 4 CNS1, 5 Korea. Nothing fills them in this
// system, and an empty entry is skipped.
std::array<UString, 6>& SubstituteFiles() {
    static std::array<UString, 6> files;
    return files;
}

// A prefix match is enough, so an ordering of "Japan1" gives 1. "Japan2" has to come before
// "Japan" in the list, since "Japan" is a prefix of it too and would claim it first.
int SubstituteFileEntry(const std::string& ordering) {
    static constexpr struct {
        const char* prefix;
        int entry;
    } kEntries[] = {{"Japan2", 2}, {"Japan", 1}, {"Korea", 5}, {"CNS1", 4}, {"GB1", 3}};
    for (const auto& e : kEntries) {
        if (ordering.compare(0, std::strlen(e.prefix), e.prefix) == 0) return e.entry;
    }
    return 0;
}

// Whether the font's /Encoding /Differences names a glyph the standard fonts lack.
bool DifferencesNameNonStandardGlyph(const SDF::Obj* font_dict) {
    // An /Encoding that is absent or just a name has no /Differences, so the answer is false.
    const SDF::Obj* encoding = font_dict->FindObj(SDF::Name(SDF::e_Encoding));
    if (!encoding || !encoding->IsDict()) return false;
    const SDF::Obj* differences = encoding->FindObj(SDF::Name(SDF::e_Differences));
    if (!differences || !differences->IsArray()) return false;
    for (size_t i = 0; i < differences->Size(); ++i) {
        const SDF::Obj* item = differences->GetAt(i);
        // The array mixes character codes with glyph names. Only the names are tested, and the
        // first one that is not standard settles it.
        if (item->IsName() && !Fnt::IsStandardGlyphName(item->GetName())) return true;
    }
    return false;
}

// The standard font that stands in when no system font can be had, by the font's flags;
// bold does not count.
Font::Base14Type FallbackStandardFont(bool fixed, bool serif, bool italic) {
    // Fixed pitch outranks serif: a font flagged fixed, serif and italic gets the oblique Courier,
    // not the italic Times.
    if (fixed) return italic ? Font::e_courier_oblique : Font::e_courier;
    if (serif) return italic ? Font::e_times_italic : Font::e_times_roman;
    return italic ? Font::e_helvetica_oblique : Font::e_helvetica;
}

// The upper-case form of the Latin letters that all-cap fonts draw in capitals.
uint32_t UpperCase(uint32_t c) {
    // Both ranges lie 32 above their capitals, as 0xE9 maps to 0xC9. 0xF7 is the division sign and
    // would turn into the multiplication sign at 0xD7; 0xFF is left out because 32 below it is
    // 0xDF, a sharp s.
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;
    return c;
}

// The ligature that a sequence of two or three letters stands for, or 0.
char16_t LigatureOf(const char16_t* units, uint32_t count) {
    for (const Common::LigatureEntry& entry : Common::kLigatures) {
        // The lengths are compared first, so a two-letter sequence never matches the start of a
        // three-letter entry.
        if (static_cast<uint32_t>(entry.count) == count &&
            std::char_traits<char16_t>::compare(entry.letters, units, count) == 0) {
            return entry.ligature;
        }
    }
    return 0;
}

// The width of a Unicode character's glyph in a standard font's width table; `fallback`
// when the character has no glyph name or the table no width.
int32_t StandardWidth(const Fnt::Base14Font& record, uint32_t c, int32_t fallback) {
    const auto& names = Fnt::GetUnicodeToGlyphNameMap();
    auto it = names.find(static_cast<uint16_t>(c));
    uint16_t width = 0;
    // The range test comes first because the lookup above truncates to 16 bits: 0x10041 would find
    // the entry for 0x41, and this test throws that match away.
    if (c > 0xFFFF || it == names.end() || !record.widths->GetWidth(it->second, width)) {
        return fallback;
    }
    return width;
}

} // namespace

Font::Base14Type FontImpl::SubstituteStandardFont() const {
    return m_subst_state == e_subst_standard ? GetBase14Type() : m_subst_base14;
}

// Tries the sources in order: a file registered for the font's name, a file for its character
// collection, its own standard font, a system font, and last a standard font picked by flags. The
// outcome is kept in m_subst_state, so later calls return at once. The mutex is recursive because
// callers such as GetGlyphBoxFromTable already hold it.
bool FontImpl::LoadSubstituteFont() {
    std::lock_guard<std::recursive_mutex> lock(m_font_mutex);
    if (m_subst_state != e_subst_none) return true;
    std::string path;
    uint32_t face_index = 0;
    bool have_file = Fnt::FindRegisteredFontFile(GetName().c_str(), path, face_index);
    if (!have_file) {
        int entry = 0;
        if (!IsSimple()) {
            const SDF::Obj* ordering = mp_font_dict->Get(SDF::Name(SDF::e_CIDSystemInfo))
                                           .Value()
                                           ->Get(SDF::Name(SDF::e_Ordering))
                                           .Value();
            const uint8_t* bytes = ordering->GetBuffer();
            entry = SubstituteFileEntry(
                std::string(reinterpret_cast<const char*>(bytes), ordering->Size()));
        }
        // Simple fonts keep entry 0, and so do composite fonts whose ordering matches no prefix.
        const UString& file = SubstituteFiles()[entry];
        have_file = !file.IsEmpty();
        if (have_file) path = file.ToUtf8();
    }
    if (!have_file) {
        const Font::Base14Type code = GetBase14Type();
        // The two symbol fonts skip the /Differences test and keep their own standard font.
        // Another font whose /Differences name a glyph outside the standard set goes on to a
        // system font, which may have that glyph.
        if (code != Font::e_null && (code == Font::e_symbol || code == Font::e_zapf_dingbats ||
                                     !DifferencesNameNonStandardGlyph(mp_font_dict))) {
            m_subst_state = e_subst_standard;
            return true;
        }
    }
    if (have_file) {
        std::shared_ptr<FT::FreeTypeLibrary> library = FT::GetGlobalFreeTypeLibrary();
        // Opening and closing faces on a shared FreeType library must be serialized. This lock is
        // taken inside the font's own mutex, and other code needs the same order to avoid a
        // deadlock.
        std::lock_guard<std::mutex> ft(FT::GetFreeTypeMutex());
        FT_Open_Args args{};
        args.flags = FT_OPEN_PATHNAME;
        args.pathname = path.data();
        FT_Face face = nullptr;
        if (library && FT_Open_Face(library->Get(), &args, face_index, &face) == 0) {
            mp_subst_face = face;
            mp_subst_ft_instance = library->GetInstance();
            m_subst_state = e_subst_file;
            return true;
        }
    }
    // Also reached when a file was found but would not open; the font's own standard font is not
    // considered then. The state is set before the system font is created, so a call back into
    // LoadSubstituteFont from there would return at once.
    m_subst_state = e_subst_system;
    mp_system_font = Fnt::CreateSystemFont(*this);
    if (!mp_system_font)
        m_subst_base14 = FallbackStandardFont(IsFixedWidth(), IsSerif(), IsItalic());
    return true;
}

// Clearing the pointer after closing the face lets a second call skip it instead of closing it
// twice.
void FontImpl::ReleaseSubstituteFont() {
    if (mp_subst_face) {
        std::lock_guard<std::mutex> ft(FT::GetFreeTypeMutex());
        FT_Done_Face(mp_subst_face);
        mp_subst_face = nullptr;
    }
    mp_system_font.reset();
}

// A face without scalable outlines reports 0 units per em, so 1000 is returned to keep callers
// from dividing by zero.
uint16_t FontImpl::SubstituteUnitsPerEm() const {
    if (m_subst_state == e_subst_file && mp_subst_face && mp_subst_face->units_per_EM != 0) {
        return mp_subst_face->units_per_EM;
    }
    return 1000;
}

// Fills in a descriptor from whichever substitute is in use and attaches it to the font
// dictionary. It does not choose the substitute, so LoadSubstituteFont has to run first. The
// indirect dictionary is created once and reused, which keeps repeated calls from adding objects
// to the document.
SDF::Obj* FontImpl::InitSubstFontDescriptor() {
    std::lock_guard<std::recursive_mutex> lock(m_font_mutex);
    if (!mp_subst_descriptor) {
        SDF::SDFDoc* doc = mp_font_dict->GetDoc();
        mp_subst_descriptor = doc ? doc->CreateIndirectDict() : nullptr;
        PLX_VERIFY(mp_subst_descriptor, "The font belongs to no document");
    }
    mp_font_dict->Put(SDF::Name(SDF::e_FontDescriptor), mp_subst_descriptor);
    // Putting the new descriptor deletes a direct one that the font still pointed at.
    mp_font_descriptor = mp_subst_descriptor;
    m_bbox = Rect(m_bbox.x1, m_bbox.y1, m_bbox.x2, m_bbox.y2);
    SDF::Obj& descriptor = *mp_subst_descriptor;
    if (m_subst_state == e_subst_file && mp_subst_face) {
        Fnt::FreeTypeInitFontDescriptor(mp_subst_face, &descriptor);
        const SDF::Obj* max_width = descriptor.FindObj(SDF::Name(SDF::e_MaxWidth));
        // The widest advance serves as the default width, or 0 when the face gave no /MaxWidth.
        mp_font_dict->PutNumber(SDF::e_DW,
                                max_width && max_width->IsNumber() ? max_width->GetNumber() : 0);
        return &descriptor;
    }
    if (mp_system_font) {
        Fnt::GetSystemFontMetrics(*mp_system_font, descriptor, *mp_font_dict);
        return &descriptor;
    }
    const Font::Base14Type code = SubstituteStandardFont();
    const Fnt::Base14Font& record = Fnt::GetBase14Font(code);
    PLX_VERIFY_AS(record.widths != nullptr, "std_font->widths != 0", "Quillo is not initialized");
    const FontImpl* standard = GetStandardFontImpl(code);
    // Without a built standard font the metrics are taken as being in 1000 units per em already.
    const double u =
        standard ? EffectiveUnitsPerEm(const_cast<FontImpl*>(standard)->GetUnitsPerEm()) : 1000.0;
    // Converts to thousandths of an em and truncates toward zero: with 2048 units per em, 1434
    // becomes 700 and -442 becomes -215.
    auto scaled = [u](double v) { return static_cast<double>(static_cast<int32_t>(v * 1000 / u)); };
    descriptor.PutName(SDF::e_Type, SDF::e_FontDescriptor);
    descriptor.PutName(SDF::e_FontName, record.name);
    descriptor.PutNumber(SDF::e_Ascent, scaled(record.ascent));
    descriptor.PutNumber(SDF::e_Descent, scaled(record.descent));
    descriptor.PutRect(SDF::e_FontBBox, scaled(record.llx), scaled(record.lly), scaled(record.urx),
                       scaled(record.ury));
    descriptor.PutNumber(SDF::e_ItalicAngle, 0);
    const int flags = code == Font::e_courier             ? 3
                      : code == Font::e_courier_oblique   ? 67
                      : code == Font::e_helvetica_oblique ? 64
                                                          : 0;
    descriptor.PutNumber(SDF::e_Flags, flags);
    // The table has no stem width, so the advance of a lower-case l stands in for it, just as the
    // ascent does for the cap height and the advance of X for the average and maximum widths
    // below.
    descriptor.PutNumber(SDF::e_StemV, scaled(StandardWidth(record, u'l', 0)));
    descriptor.PutNumber(SDF::e_CapHeight, scaled(record.ascent));
    const double x_width = scaled(StandardWidth(record, u'X', 0));
    descriptor.PutNumber(SDF::e_AvgWidth, x_width);
    descriptor.PutNumber(SDF::e_MaxWidth, x_width);
    return &descriptor;
}

// A character the file's face lacks counts as 0, while one the standard width table lacks counts
// as 1000.
int32_t FontImpl::GetSubstGlyphWidth(uint32_t unicode_char) {
    LoadSubstituteFont();
    if (m_subst_state == e_subst_file) {
        uint32_t advance = 0;
        return Fnt::FreeTypeGetCharAdvance(mp_subst_face, unicode_char, advance)
                   ? static_cast<int32_t>(advance)
                   : 0;
    }
    if (mp_system_font) return Fnt::GetSystemGlyphWidth(*mp_system_font, unicode_char, false);
    const Fnt::Base14Font& record = Fnt::GetBase14Font(SubstituteStandardFont());
    PLX_VERIFY_AS(record.widths != nullptr, "std_font->widths != 0", "Quillo is not initialized");
    return StandardWidth(record, unicode_char, 1000);
}

// Draws from the substitute already chosen, so LoadSubstituteFont has to run first. Earlier
// contents of both vectors are dropped. True with empty vectors means a blank glyph, false that
// nothing could be drawn.
bool FontImpl::GetSubstGlyphPath(uint32_t char_code, std::vector<uint8_t>& oprs,
                                 std::vector<double>& pts, bool conics2cubics,
                                 const Common::Matrix2D* transform) {
    std::lock_guard<std::recursive_mutex> lock(m_font_mutex);
    oprs.clear();
    pts.clear();
    uint32_t c = char_code;
    uint32_t width_code = char_code;
    if (IsSimple()) {
        char16_t units[5];
        uint32_t count = 0;
        if (MapToUnicode(char_code, units, 5, count, true) && count >= 1) {
            c = units[0];
            // A code that maps to several letters is drawn as one ligature glyph if the table has
            // it, so f and i give the fi glyph. Otherwise only the first letter is drawn.
            if (count == 2 || count == 3) {
                if (const char16_t ligature = LigatureOf(units, count)) c = ligature;
            }
        } else if (char_code < 30 && !IsSymbolic()) {
            return false;
        } else {
            c = char_code & 0xFFFF;
        }
    } else {
        // Composite fonts look up the width by m_width_code, not by the code passed in.
        width_code = m_width_code;
    }
    // With a glyph map in place c is left alone, as changing its case would select a different
    // entry.
    if (!m_gid_map && IsAllCap()) c = UpperCase(c);

    bool drawn = false;
    if (m_subst_state == e_subst_file) {
        // This mutex is not recursive, so nothing called while it is held, GetWidth included, may
        // lock it again.
        std::lock_guard<std::mutex> ft(FT::GetFreeTypeMutex());
        drawn = Fnt::LoadGlyphOutline(mp_subst_face, c, m_gid_map, GetWidth(width_code), oprs, pts,
                                      conics2cubics);
    } else if (!m_gid_map && IsWhiteSpaceCode(c)) {
        return true;
    } else if (mp_system_font) {
        drawn = Fnt::GetSystemGlyphOutline(*mp_system_font, c, m_gid_map, GetWidth(width_code),
                                           oprs, pts, conics2cubics);
    } else {
        const auto& names = Fnt::GetUnicodeToGlyphNameMap();
        auto it = c <= 0xFFFF ? names.find(static_cast<uint16_t>(c)) : names.end();
        if (it == names.end()) return false;
        // The outline is narrowed when it is wider than the font's own width: at 500 against 600,
        // an x of 300 becomes 250. No transform is passed, because narrowing scales x and has to
        // happen before the transform below.
        drawn = GetStandardGlyphPath(SubstituteStandardFont(), it->second, GetWidth(width_code),
                                     oprs, pts, true, nullptr);
    }
    // The transform is applied here once for all three sources, in place on each x, y pair.
    if (drawn && transform) {
        for (size_t i = 0; i + 1 < pts.size(); i += 2) transform->Mult(pts[i], pts[i + 1]);
    }
    return drawn;
}

} // namespace plx::PDF
