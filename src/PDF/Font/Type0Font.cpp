/*
 * Turns the character codes of a composite font into CIDs through its encoding CMap and passes
 * most questions on to the one descendant font. Construction reads the encoding first, then makes
 * the descendant and hands it the writing mode, and keeps the descendant's collection name for
 * later Unicode lookups. Widths and vertical metrics go from code to CID to descendant, while
 * questions about a glyph index or the whole font go through unchanged. Outlines take a detour
 * through Unicode when the descendant's program is not embedded. The Unicode sources are loaded on
 * first use and shared by later calls.
 */
#include "PDF/Font/Type0Font.h"

#include "Common/Exception.h"
#include "PDF/Font/CMap.h"
#include "PDF/Font/PrivateUseRemap.h"
#include "PDF/Font/StandInCIDFont.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Fnt {

namespace {

// Unicode of a code that nothing maps: a private-use code point for the codes that fit
// below U+F8FF, the replacement character beyond.
constexpr uint32_t kPrivateUseCodes = 6399;

bool IsAdobeCJKCollection(const std::string& collection) {
    return collection == "Adobe-GB1" || collection == "Adobe-CNS1" ||
           collection == "Adobe-Japan1" || collection == "Adobe-Korea1";
}

std::string StringBytes(const SDF::Obj& str) {
    const uint8_t* bytes = str.GetBuffer(); // raises for anything but a string
    // Built with an explicit length, so a zero byte inside the PDF string does not cut it short.
    return std::string(reinterpret_cast<const char*>(bytes), str.Size());
}

} // namespace

// Registry "Adobe" and Ordering "Japan1" give "Adobe-Japan1"; the Supplement is left out, so it
// plays no part in choosing a Unicode CMap.
std::string GetRegistryOrdering(const SDF::Obj& cid_font_dict) {
    const SDF::Obj* info = cid_font_dict.Get(SDF::Name(SDF::e_CIDSystemInfo)).Value();
    return StringBytes(*info->Get(SDF::Name(SDF::e_Registry)).Value()) + "-" +
           StringBytes(*info->Get(SDF::Name(SDF::e_Ordering)).Value());
}

Type0Font::Type0Font(SDF::Obj* font_dict) : FontImpl(font_dict) {
    // Must come before the descendant is set up, because the writing mode passed on below is read
    // from mp_encoding.
    ReadEncoding();
    SDF::Obj* descendant = font_dict->Get(SDF::Name(SDF::e_DescendantFonts)).Value()->GetAt(0);
    // A Type 0 descendant would make the font build itself (or another composite font)
    // over and over.
    PLX_VERIFY(GetTypeFromObj(descendant) != Font::e_Type0,
               "The descendant of a Type0 font must be a CIDFont");
    m_descendant = Font(descendant);
    m_descendant.SetHMode(mp_encoding ? mp_encoding->IsHorizontalMode() : true);
    m_collection = GetRegistryOrdering(*descendant);
}

Type0Font::Type0Font(SDF::Obj* font_dict, WithStandInDescendant) : FontImpl(font_dict) {
    ReadEncoding();
    const SDF::Obj* descendants = font_dict->FindObj(SDF::Name(SDF::e_DescendantFonts));
    SDF::Obj* descendant = descendants && descendants->IsArray() && descendants->Size() > 0
                               ? descendants->GetAt(0)
                               : nullptr;
    // The widths of a descendant that cannot be made may still be read; the font's own
    // dictionary has none, so that every CID takes the default width.
    std::unique_ptr<FontImpl> stand_in;
    if (descendant && descendant->IsDict()) {
        try {
            stand_in = std::make_unique<StandInCIDFont>(descendant);
            m_collection = GetRegistryOrdering(*descendant);
        } catch (const Common::Exception&) {
            m_collection.clear();
        }
    }
    if (!stand_in) stand_in = std::make_unique<StandInCIDFont>(font_dict);
    m_descendant = Font(stand_in.release());
    m_descendant.SetHMode(IsHorizontalMode());
}

Type0Font::~Type0Font() = default;

// A CMap that is not found leaves mp_encoding null, which the other methods test for: CIDOf then
// gives 0 and the writing mode is horizontal. Other exceptions are not caught here and end the
// construction.
void Type0Font::ReadEncoding() {
    const SDF::Obj* encoding = mp_font_dict->Get(SDF::Name(SDF::e_Encoding)).Value();
    try {
        mp_encoding = CMap::Create(*encoding);
    } catch (const CMap::CMapNotFoundExc&) {
        // A CMap the resources lack: the font reads every byte as a code of its own.
    }
}

uint32_t Type0Font::CIDOf(uint32_t char_code) const {
    return mp_encoding ? mp_encoding->MapToCID(char_code) : 0;
}

SDF::Obj* Type0Font::GetDescriptor() const {
    return m_descendant.GetDescriptor();
}

std::string Type0Font::GetFamilyName() {
    return m_descendant.GetFamilyName();
}

uint16_t Type0Font::GetUnitsPerEm() {
    return m_descendant.GetUnitsPerEm();
}

bool Type0Font::IsFixedWidth() const {
    return m_descendant.IsFixedWidth();
}

bool Type0Font::IsSerif() const {
    return m_descendant.IsSerif();
}

bool Type0Font::IsSymbolic() const {
    return m_descendant.IsSymbolic();
}

bool Type0Font::IsItalic() const {
    return m_descendant.IsItalic();
}

bool Type0Font::IsAllCap() const {
    return m_descendant.IsAllCap();
}

bool Type0Font::IsForceBold() const {
    return m_descendant.IsForceBold();
}

// Answered from the CMap and not from the descendant, whose own mode is just a copy set by the
// constructors.
bool Type0Font::IsHorizontalMode() const {
    return mp_encoding ? mp_encoding->IsHorizontalMode() : true;
}

// The descendant's widths are keyed by CID, so the code is converted first; if the CMap maps code
// 0x8140 to CID 633, the width of 633 is returned.
double Type0Font::GetWidth(uint32_t char_code) const {
    return m_descendant.GetWidth(CIDOf(char_code));
}

double Type0Font::GetMaxWidth() const {
    return m_descendant.GetMaxWidth();
}

double Type0Font::GetMissingWidth() const {
    return m_descendant.GetMissingWidth();
}

double Type0Font::GetVerticalAdvance(uint32_t char_code, double& pos_vect_x,
                                     double& pos_vect_y) const {
    return m_descendant.GetVerticalAdvance(CIDOf(char_code), pos_vect_x, pos_vect_y);
}

CharCodeIterator Type0Font::CharCodeBegin() {
    return m_descendant.CharCodeBegin();
}

CharCodeIterator Type0Font::CharCodeEnd() {
    return m_descendant.CharCodeEnd();
}

bool Type0Font::GetGlyphPath(uint32_t char_code, std::vector<uint8_t>& oprs,
                             std::vector<double>& pts, bool conics2cubics,
                             const Common::Matrix2D* transform, bool is_glyph_index,
                             uint32_t* glyph_index) {
    // Held across SetGIDMap and the outline, so that no other thread changes the
    // descendant's glyph-id flag and width code in between.
    std::lock_guard<std::recursive_mutex> lock(m_descendant.GetFontMutex());
    const uint32_t cid = CIDOf(char_code);
    if (!IsEmbedded()) {
        char16_t unit = 0;
        uint32_t count = 0;
        // The return value matters here, not just the count: for an unmapped code MapToUnicode
        // still writes one private-use or replacement character but returns false, and that
        // character must not be drawn. The count test covers a hit that yields no unit.
        if (MapToUnicode(char_code, &unit, 1, count, true) && count >= 1) {
            // The outline is asked for by Unicode character, so the CID is handed over separately
            // to keep the width that belongs to the code.
            m_descendant.SetGIDMap(false, cid);
            return m_descendant.GetGlyphPath(unit, oprs, pts, conics2cubics, transform, false,
                                             glyph_index);
        }
        m_descendant.SetGIDMap(true, cid);
    }
    return m_descendant.GetGlyphPath(cid, oprs, pts, conics2cubics, transform, is_glyph_index,
                                     glyph_index);
}

// Runs once under call_once. An exception that escaped would leave the once flag unset and repeat
// the lookup on the next call, so failures to load a CMap are swallowed.
void Type0Font::LookUpUnicodeSources() {
    m_tounicode_tried = true;
    if (const SDF::Obj* to_unicode = mp_font_dict->FindObj(SDF::Name(SDF::e_ToUnicode))) {
        try {
            mp_tounicode = CMap::Create(*to_unicode);
        } catch (const Common::Exception&) {
            // A ToUnicode entry that gives no CMap is ignored.
        }
    }
    // A usable /ToUnicode ends the search, so the collection's CMap is loaded just in its absence;
    // "Adobe-GB1" would then ask for "Adobe-GB1-UCS2".
    if (mp_tounicode || !IsAdobeCJKCollection(m_collection)) return;
    try {
        mp_collection_unicode = CMap::CreateFromName((m_collection + "-UCS2").c_str());
    } catch (const Common::Exception&) {
        // Remembered as missing: asking again for every glyph would only fail again.
    }
}

bool Type0Font::MapToUnicode(uint32_t char_code, char16_t* out, int32_t room, uint32_t& count,
                             bool) {
    std::call_once(m_unicode_once, [this] { LookUpUnicodeSources(); });
    count = 0;
    if (room < 1) return false;
    bool hit = false;
    if (mp_collection_unicode) {
        // The collection's CMap is keyed by CID, whereas /ToUnicode below is keyed by the
        // character code itself.
        hit = mp_collection_unicode->MapToUnicode(CIDOf(char_code), out, room, count);
    }
    if (!hit && mp_tounicode) hit = mp_tounicode->MapToUnicode(char_code, out, room, count);
    if (hit) {
        uint16_t replacement = 0;
        // The count is checked first because out[0] may be unwritten when a hit gives no units. A
        // replacement stands alone, so further units of the hit are dropped.
        if (count >= 1 && IsRemappedPrivateUse(out[0], &replacement)) {
            out[0] = static_cast<char16_t>(replacement);
            count = 1;
        }
        return true;
    }
    // Code 0x41 gives U+E041 and code 6398, the last one that fits, gives U+F8FE; from 6399 on the
    // result is U+FFFD. The false return tells callers that this is a placeholder.
    out[0] = char_code < kPrivateUseCodes ? static_cast<char16_t>(0xE000 + char_code) : u'\xFFFD';
    count = 1;
    return false;
}

const char* const* Type0Font::GetEncoding() {
    PLX_RAISE("GetEncoding() can't be applied to Type0 font.");
}

bool Type0Font::IsEmbedded() {
    return m_descendant.IsEmbedded();
}

double Type0Font::GetAscent() {
    return m_descendant.GetAscent();
}

double Type0Font::GetDescent() {
    return m_descendant.GetDescent();
}

Rect Type0Font::GetBBox() {
    return m_descendant.GetBBox();
}

bool Type0Font::IsCFF() const {
    return m_descendant.IsCFF();
}

Font Type0Font::GetDescendant() {
    return m_descendant;
}

int32_t Type0Font::MapToCID(const uint8_t* bytes, int32_t byte_count, uint32_t& char_code,
                            uint32_t& cid) {
    // Defined values for bytes that no mapping covers: the CMap leaves them alone then.
    char_code = 0;
    cid = 0;
    // Reporting one byte consumed, whatever byte_count is, lets a caller stepping through a string
    // move forward even without a CMap.
    if (!mp_encoding) return 1;
    return mp_encoding->ReadCode(bytes, byte_count, char_code, cid);
}

uint32_t Type0Font::MapToCID(uint32_t char_code) {
    return CIDOf(char_code);
}

bool Type0Font::GetGlyphIndex(uint32_t char_code, uint32_t& glyph_index) {
    return m_descendant.GetGlyphIndex(char_code, glyph_index);
}

double Type0Font::GetBuiltInWidth(uint32_t char_code) {
    return m_descendant.GetBuiltInWidth(CIDOf(char_code));
}

// Takes a glyph index, not a character code, so it skips the CID conversion that GetBuiltInWidth
// makes; the two methods below do the same.
double Type0Font::GetGIDHorzAdvance(uint32_t glyph_index) {
    return m_descendant.GetGIDHorzAdvance(glyph_index);
}

double Type0Font::GetGIDVertAdvance(uint32_t glyph_index) {
    return m_descendant.GetGIDVertAdvance(glyph_index);
}

double Type0Font::GetGIDDescender(uint32_t glyph_index) {
    return m_descendant.GetGIDDescender(glyph_index);
}

std::string Type0Font::GetDamage() const {
    return m_descendant.GetImpl()->GetDamage();
}

bool Type0Font::DrawsNoGlyphs() const {
    return m_descendant.GetImpl()->DrawsNoGlyphs();
}

// In a composite font the descriptor belongs to the CID font, not to the Type 0 dictionary, so
// reading or substituting it is the descendant's work.
void Type0Font::ReadFontDescriptor() {
    m_descendant.ReadFontDescriptor();
}

SDF::Obj* Type0Font::InitSubstFontDescriptor() {
    return m_descendant.InitSubstFontDescriptor();
}

// The argument is already a Unicode character, so neither the encoding CMap nor MapToUnicode is
// applied.
int32_t Type0Font::GetSubstGlyphWidth(uint32_t unicode_char) {
    return m_descendant.GetSubstGlyphWidth(unicode_char);
}

} // namespace plx::PDF::Fnt
