/*
 * Holds the behaviour that PDF font kinds share: it picks the concrete class from the dictionary's
 * subtype, reads the font descriptor into fields, and answers questions about names, style and
 * metrics. Metric queries try the font program first, then fall back on descriptor values or a
 * substitute font. Operations that belong to particular kinds of font raise or give a neutral
 * answer here. A recursive mutex guards the texts that are filled in later, while atomics let
 * frequent reads go without it.
 */
#include "PDF/Font/FontImpl.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>

#include "Common/Exception.h"
#include "Common/UString.h"
#include "PDF/Font/Base14Font.h"
#include "PDF/Font/CIDFont.h"
#include "PDF/Font/CMap.h"
#include "PDF/Font/StandInFont.h"
#include "PDF/Font/TrueTypeFont.h"
#include "PDF/Font/Type0Font.h"
#include "PDF/Font/Type1Font.h"
#include "PDF/Font/Type3Font.h"
#include "SDF/DocBase.h"
#include "SDF/Objects/Indirect.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"
#include "SDF/SDFDoc.h"

namespace plx::PDF {

namespace {

// The text of a /BaseFont or /FontFamily value: a name's text, a string decoded as PDF
// text and written as ASCII; `found` tells whether the value was either.
std::string TextOf(const SDF::Obj* value, bool& found) {
    found = true;
    if (value && value->IsName()) return value->GetName();
    if (value && value->IsString()) return value->GetAsPDFText().ToAscii();
    found = false;
    return std::string();
}

} // namespace

FontImpl::FontImpl(SDF::Obj* font_dict) : mp_font_dict(font_dict) {
    // The qualified call names this class's version, the only one that can run while the base is
    // under construction.
    FontImpl::ReadFontDescriptor();
}

// Leaves the descriptor unread, so the fields that ReadFontDescriptor sets are not filled from the
// dictionary here.
FontImpl::FontImpl(SDF::Obj* font_dict, WithoutDescriptor) : mp_font_dict(font_dict) {}

FontImpl::~FontImpl() {
    ReleaseSubstituteFont();
}

Font::Type FontImpl::GetTypeFromObj(SDF::Obj* font_dict) {
    PLX_VERIFY(font_dict, "Bad font");
    const char* subtype = font_dict->Get(SDF::e_Subtype).Value()->GetName();
    struct Kind {
        const char* subtype;
        Font::Type type;
    };
    // "OpenType" shares the TrueType kind, so CreateFromSDF builds a TrueTypeFont for it.
    static constexpr Kind kKinds[] = {
        {"Type1", Font::e_Type1},           {"TrueType", Font::e_TrueType},
        {"OpenType", Font::e_TrueType},     {"MMType1", Font::e_MMType1},
        {"Type3", Font::e_Type3},           {"Type0", Font::e_Type0},
        {"CIDFontType0", Font::e_CIDType0}, {"CIDFontType2", Font::e_CIDType2},
    };
    for (const Kind& kind : kKinds) {
        if (std::strcmp(subtype, kind.subtype) == 0) return kind.type;
    }
    // An unknown subtype counts as Type 1 instead of failing the font.
    return Font::e_Type1;
}

bool FontImpl::IsSimple() const {
    return false;
}

SDF::Obj* FontImpl::GetDescriptor() const {
    return mp_font_descriptor;
}

std::string FontImpl::GetName() {
    const SDF::Obj* base_font = mp_font_dict ? mp_font_dict->FindObj(SDF::e_BaseFont) : nullptr;
    if (base_font && base_font->IsString()) {
        bool found = false;
        std::string text = TextOf(base_font, found);
        std::lock_guard<std::recursive_mutex> lock(m_font_mutex);
        m_name_text = text;
        return m_name_text;
    }
    if (base_font && base_font->IsName()) return base_font->GetName();
    return std::string();
}

std::string FontImpl::GetFamilyName() {
    if (LoadFontProgram()) {
        const char* family = GetFace()->family_name;
        if (family) return family;
        std::lock_guard<std::recursive_mutex> lock(m_font_mutex);
        return m_family_text;
    }
    std::lock_guard<std::recursive_mutex> lock(m_font_mutex);
    // Filled on first need. A descriptor without a usable /FontFamily leaves the text empty, so
    // the next call looks again; "unknown" stands only for a font without a descriptor.
    if (m_family_text.empty()) {
        if (mp_font_descriptor) {
            bool found = false;
            m_family_text = TextOf(mp_font_descriptor->FindObj(SDF::e_FontFamily), found);
        } else {
            m_family_text = "unknown";
        }
    }
    return m_family_text;
}

uint16_t FontImpl::GetUnitsPerEm() {
    // Zero means not known yet. ReadFontDescriptor stores it to force a new search.
    if (const uint16_t known = m_units_per_em.load(std::memory_order_acquire)) return known;
    std::lock_guard<std::recursive_mutex> lock(m_font_mutex);
    const uint16_t units = FindUnitsPerEm();
    m_units_per_em.store(units, std::memory_order_release);
    return units;
}

// Asks the font's own program first, then the substitute. The caller, GetUnitsPerEm, holds the
// font mutex.
uint16_t FontImpl::FindUnitsPerEm() {
    if (LoadFontProgram()) return GetFace()->units_per_EM;
    if (m_subst_state == e_subst_standard) {
        const Font::Base14Type code = GetBase14Type();
        PLX_VERIFY_AS(code != Font::e_null, "m_font_face",
                      "getting units per em on an invalid face");
        // Known without the program, whose decoding would cost more than the whole page
        // that asks.
        return Fnt::kStandardUnitsPerEm;
    }
    LoadSubstituteFont();
    // Loading has just set the state, so this second call ends in the standard branch above at the
    // latest and goes no deeper.
    if (m_subst_state == e_subst_standard) return FindUnitsPerEm();
    return SubstituteUnitsPerEm();
}

bool FontImpl::IsFixedWidth() const {
    return (m_flags & kFixedPitch) != 0;
}

bool FontImpl::IsSerif() const {
    if (m_flags & kSerif) return true;
    // A descriptor of the font's own settles the matter: without the serif flag the answer is no.
    // The standard font type is consulted only when there is no descriptor or it is the
    // substitute's.
    if (mp_font_descriptor && mp_font_descriptor != mp_subst_descriptor) return false;
    switch (GetBase14Type()) {
    case Font::e_times_roman:
    case Font::e_times_bold:
    case Font::e_times_italic:
    case Font::e_times_bolditalic:
    case Font::e_courier:
    case Font::e_courier_bold:
    case Font::e_courier_oblique:
    case Font::e_courier_boldoblique:
        return true;
    default:
        return false;
    }
}

bool FontImpl::IsSymbolic() const {
    // When a damaged descriptor sets both flags, nonsymbolic wins.
    if (m_flags & kNonsymbolic) return false;
    return (m_flags & kSymbolic) != 0;
}

bool FontImpl::IsItalic() const {
    return (m_flags & kItalic) != 0;
}

bool FontImpl::IsAllCap() const {
    return (m_flags & kAllCap) != 0;
}

bool FontImpl::IsForceBold() const {
    return (m_flags & kForceBold) != 0;
}

void FontImpl::SetHMode(bool) {}

bool FontImpl::IsSubset() {
    const std::string name = GetName();
    // A subset name is a six-character tag, a plus sign and at least one more character:
    // "ABCDEF+Arial" passes, "ABCDEF+" with its 7 characters does not. find gives the first plus,
    // so one inside the tag fails the test. The tag's letters are not checked.
    return name.size() >= 8 && name.find('+') == 6;
}

double FontImpl::GetMissingWidth() const {
    return m_missing_width;
}

double FontImpl::GetVerticalAdvance(uint32_t, double&, double&) const {
    PLX_RAISE("This method can be used only on Type0 font");
}

// The base class has no mapping to offer; the output argument is left untouched.
bool FontImpl::MapFromUnicode(uint16_t, uint32_t&) {
    return false;
}

bool FontImpl::IsEmbedded() {
    return m_embedded.load(std::memory_order_acquire);
}

std::string FontImpl::GetDescriptorFontName() {
    if (!mp_font_descriptor) return std::string();
    const SDF::Obj* name = mp_font_descriptor->FindObj(SDF::e_FontName);
    return name && name->IsName() ? name->GetName() : std::string();
}

double FontImpl::GetAscent() {
    if (LoadFontProgram()) {
        FT_Face face = GetFace();
        // Scales font units to thousandths of an em: an ascender of 1536 at 2048 units per em
        // gives 750. The descriptor's value, used without a program, is taken to be in that scale
        // already.
        return face->ascender * 1000.0 / EffectiveUnitsPerEm(face->units_per_EM);
    }
    return m_ascent;
}

double FontImpl::GetDescent() {
    if (LoadFontProgram()) {
        FT_Face face = GetFace();
        // The result keeps the face's sign, so a descender of -512 at 2048 units gives -250, in
        // line with the negative value ReadFontDescriptor keeps.
        return face->descender * 1000.0 / EffectiveUnitsPerEm(face->units_per_EM);
    }
    return m_descent;
}

Rect FontImpl::GetBBox() {
    // The coordinates are those of the descriptor in both cases, not the program's own box.
    if (LoadFontProgram()) return Rect(m_bbox.x1, m_bbox.y1, m_bbox.x2, m_bbox.y2);
    return m_bbox;
}

Font::Base14Type FontImpl::GetBase14Type() const {
    // e_null says that this is none of the standard 14 fonts; IsSerif then answers false and
    // FindUnitsPerEm refuses a standard substitute.
    return Font::e_null;
}

bool FontImpl::IsCFF() const {
    return false;
}

Common::Matrix2D FontImpl::GetType3FontMatrix() {
    return Common::Matrix2D();
}

SDF::Obj* FontImpl::GetType3GlyphStream(uint32_t) {
    return nullptr;
}

Font FontImpl::GetDescendant() {
    PLX_RAISE("This method can be used only on Type0 font");
}

int32_t FontImpl::MapToCID(const uint8_t*, int32_t, uint32_t&, uint32_t&) {
    PLX_RAISE("This method can be used only on Type0 font");
}

uint32_t FontImpl::MapToCID(uint32_t) {
    PLX_RAISE("This method can be used only on Type0 font");
}

bool FontImpl::GetGlyphIndex(uint32_t, uint32_t& glyph_index) {
    // Cleared even though the call fails, so a caller that ignores the answer gets glyph 0.
    glyph_index = 0;
    return false;
}

void FontImpl::ReadFontDescriptor() {
    // Every field is reset before the early returns below, so a second reading that finds no
    // descriptor keeps nothing from the first.
    mp_font_descriptor = nullptr;
    m_embedded.store(false, std::memory_order_release);
    m_missing_width = 0;
    m_ascent = 950;
    m_descent = -350;
    m_flags = 0;
    m_bbox = Rect();
    // A descriptor read again may name a program where there was none.
    m_units_per_em.store(0, std::memory_order_release);
    if (!mp_font_dict) return;
    mp_font_descriptor = mp_font_dict->FindObj(SDF::e_FontDescriptor);
    if (!mp_font_descriptor) return;
    SDF::Obj* fd = mp_font_descriptor;
    // Says only that one of the program keys is present; whether the program can be loaded is not
    // tested here.
    m_embedded.store(fd->FindObj(SDF::e_FontFile) || fd->FindObj(SDF::e_FontFile2) ||
                         fd->FindObj(SDF::e_FontFile3),
                     std::memory_order_release);
    const SDF::Obj* value = fd->FindObj(SDF::e_Flags);
    if (value && value->IsNumber()) {
        // Clamped first: a damaged value beyond 32 bits must not overflow the conversion.
        const double flags = std::clamp(value->GetNumber(), -2147483648.0, 4294967295.0);
        // Goes through a signed 64-bit integer because converting a negative double straight to
        // unsigned is undefined. Flags written as -1 become 0xFFFFFFFF, with every bit set.
        m_flags = static_cast<uint32_t>(static_cast<int64_t>(flags));
    }
    value = fd->FindObj(SDF::e_MissingWidth);
    if (value && value->IsNumber()) m_missing_width = value->GetNumber();
    value = fd->FindObj(SDF::e_Ascent);
    // Zero is treated like a missing entry, so the default of 950 stays.
    if (value && value->IsNumber() && value->GetNumber() != 0) m_ascent = value->GetNumber();
    value = fd->FindObj(SDF::e_Descent);
    if (value && value->IsNumber() && value->GetNumber() != 0) {
        // Descent lies below the baseline and is kept negative: a file that writes 212 is read as
        // -212.
        m_descent = value->GetNumber() > 0 ? -value->GetNumber() : value->GetNumber();
    }
    // A damaged box (fewer than four numbers) counts as none: the box only bounds glyphs.
    SDF::Obj* bbox = fd->FindObj(SDF::e_FontBBox);
    if (Rect::IsRectArray(bbox)) {
        m_bbox.Attach(bbox);
        m_bbox.Normalize();
    } else if (bbox) {
        NoteDamage("its /FontBBox is no rectangle; it is not used");
    }
}

void FontImpl::SetGIDMap(bool is_gid, uint32_t width_code) {
    m_gid_map = is_gid;
    m_width_code = width_code;
}

void FontImpl::RecordIssue(int32_t code) const {
    SDF::DocBase* doc = mp_font_dict ? mp_font_dict->GetDocBase() : nullptr;
    // The recorder is reached only when the document's issue level is not zero; a font without a
    // dictionary or document records nothing.
    if (doc && doc->GetIssueLevel() != 0) doc->GetIssueRecorder().AddObjIssue(code, mp_font_dict);
}

std::string FontImpl::GetDamage() const {
    // Lets an undamaged font answer without taking the mutex.
    if (!m_damaged.load(std::memory_order_acquire)) return std::string();
    std::lock_guard<std::recursive_mutex> lock(m_font_mutex);
    return m_damage;
}

void FontImpl::NoteDamage(const std::string& text) {
    std::lock_guard<std::recursive_mutex> lock(m_font_mutex);
    // Keeps a fault met again, such as on a second reading of the descriptor, from being listed
    // twice. The test is for a substring, so a text contained in an earlier, longer one is dropped
    // as well.
    if (m_damage.find(text) != std::string::npos) return;
    if (!m_damage.empty()) m_damage += "; ";
    m_damage += text;
    // Set after the text is complete, so a reader that sees the flag finds the text behind it.
    m_damaged.store(true, std::memory_order_release);
}

double FontImpl::EffectiveUnitsPerEm(uint16_t units_per_em) {
    // A face that reports zero units would otherwise cause a division by zero; with 1000 its
    // metrics pass through unscaled.
    return units_per_em == 0 ? 1000.0 : units_per_em;
}

std::unique_ptr<FontImpl> FontImpl::Create(SDF::SDFDoc& doc, Font::Base14Type type) {
    SDF::Indirect* dict = doc.CreateIndirectDict();
    dict->PutName(SDF::e_Type, SDF::e_Font);
    dict->PutName(SDF::e_Subtype, SDF::e_Type1);
    // e_null is refused along with values outside the range, so the table lookup below gets a
    // valid index.
    PLX_VERIFY_AS(type >= 0 && type < Font::e_null, "false", "Not a base14 font");
    dict->PutName(SDF::e_BaseFont, Fnt::GetBase14Font(type).name);
    dict->PutName(SDF::e_Encoding, SDF::e_WinAnsiEncoding);
    return std::make_unique<Fnt::Type1Font>(dict);
}

std::unique_ptr<FontImpl> FontImpl::CreateFromSDF(SDF::Obj* font_dict) {
    switch (GetTypeFromObj(font_dict)) {
    case Font::e_Type1:
        return std::make_unique<Fnt::Type1Font>(font_dict);
    case Font::e_MMType1:
        return std::make_unique<Fnt::MMType1Font>(font_dict);
    case Font::e_TrueType:
        return std::make_unique<Fnt::TrueTypeFont>(font_dict);
    case Font::e_Type3:
        return std::make_unique<Fnt::Type3Font>(font_dict);
    case Font::e_Type0:
        return std::make_unique<Fnt::Type0Font>(font_dict);
    case Font::e_CIDType0:
        return std::make_unique<Fnt::CIDType0Font>(font_dict);
    case Font::e_CIDType2:
        return std::make_unique<Fnt::CIDType2Font>(font_dict);
    }
    // GetTypeFromObj returns only kinds handled above, so this is reached only if a kind is added
    // there without a case here.
    PLX_RAISE("Not Implemented");
}

std::unique_ptr<FontImpl> FontImpl::CreateStandIn(SDF::Obj* font_dict) {
    PLX_VERIFY(font_dict && font_dict->IsDict(), "Bad font");
    // Composite fonts read codes of more than one byte, which a simple font cannot: a Type 0
    // font keeps its encoding and Unicode and has its descendant stood in for.
    const SDF::Obj* subtype = font_dict->FindObj(SDF::e_Subtype);
    if (subtype && subtype->IsName()) {
        const char* name = subtype->GetName();
        if (std::strcmp(name, "Type0") == 0)
            return std::make_unique<Fnt::Type0Font>(font_dict,
                                                    Fnt::Type0Font::WithStandInDescendant{});
        PLX_VERIFY_AS(std::strncmp(name, "CIDFontType", 11) != 0, "simple", "Bad font");
    }
    return std::make_unique<Fnt::StandInFont>(font_dict);
}

} // namespace plx::PDF
