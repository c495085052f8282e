/*
 * Turns the one-byte codes of a simple font into glyph names, widths and Unicode values, held in
 * three tables of 256 entries. The base encoding is laid down first, the differences over it, and
 * the widths last, because a standard font's widths are looked up by the finished glyph names. The
 * Unicode table is built from those names on first use, so they must not change afterwards. That
 * table and the ToUnicode CMap are each made once behind an atomic flag, and share one mutex that
 * is not recursive.
 */
#include "PDF/Font/SimpleFont.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Common/Exception.h"
#include "Common/Utf16.h"
#include "PDF/Font/Base14Font.h"
#include "PDF/Font/CMap.h"
#include "PDF/Font/GlyphList.h"
#include "PDF/Font/GlyphWidthTable.h"
#include "PDF/Font/PrivateUseRemap.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/Obj.h"

namespace plx::PDF::Fnt {

namespace {

// Ties a name that /Encoding may give to its table and to the kind recorded with it. The match is
// exact, case included.
struct NamedEncoding {
    const char* name;
    const GlyphNameTable* table;
    SimpleFont::BaseEncoding kind;
};

constexpr NamedEncoding kNamedEncodings[] = {
    {"MacRomanEncoding", &kMacRomanEncoding, SimpleFont::e_macroman_encoding},
    {"MacExpertEncoding", &kMacExpertEncoding, SimpleFont::e_macexpert_encoding},
    {"WinAnsiEncoding", &kWinAnsiEncoding, SimpleFont::e_winansi_encoding},
    {"StandardEncoding", &kStandardEncoding, SimpleFont::e_standard_encoding},
};

// The ligatures that a glyph name joined by '_' stands for as one character.
struct Ligature {
    const char* name;
    uint32_t unicode;
};
constexpr Ligature kLigatureNames[] = {
    {"f_f", 0xFB00},   {"f_i", 0xFB01}, {"f_l", 0xFB02}, {"f_f_i", 0xFB03},
    {"f_f_l", 0xFB04}, {"f_t", 0xFB05}, {"s_t", 0xFB06},
};

// Codes that are white space in PDF syntax take the space's width in a standard font.
constexpr uint8_t kWhiteSpaceBytes[] = {0, 9, 10, 12, 13, 32};

bool IsUpperHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

bool IsHex(char c) {
    return IsUpperHex(c) || (c >= 'a' && c <= 'f');
}

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Takes digits already checked with IsUpperHex: a lower-case 'a' would count as 42. "1F600" gives
// 0x1F600, and eight digits are the most that fit in the result.
uint32_t HexValue(const char* p, size_t n) {
    uint32_t value = 0;
    for (size_t i = 0; i < n; ++i) {
        const char c = p[i];
        value = value * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : c - 'A' + 10);
    }
    return value;
}

// Whether the encoding names its codes by their own decimal numbers ("/9" at 9, "/115" at
// 115): some producers name every glyph so, and reading such names in base 16 turns the
// whole text into unrelated characters. True when at least one name is all decimal digits
// and every such name reads as its code.
bool NamesCodesInDecimal(const char* const* encoding) {
    bool any = false;
    for (size_t code = 0; code < 256; ++code) {
        const char* name = encoding[code];
        if (!name) continue;
        const size_t len = std::strlen(name);
        if (len == 0 || std::strspn(name, "0123456789") != len) continue;
        // The length is tested first, so a long run of digits is refused before it is converted.
        // "115" at code 116 ends the test with false even when earlier names matched.
        if (len > 3 || std::strtoul(name, nullptr, 10) != code) return false;
        any = true;
    }
    return any;
}

// A number of a font dictionary as an integer truncated toward zero, clamped so that a
// damaged value cannot overflow.
int64_t TruncatedNumber(const SDF::Obj* value) {
    // 1e15 lies far inside int64_t, which leaves room for a code to be counted up from it, once
    // per array element.
    return static_cast<int64_t>(std::clamp(value->GetNumber(), -1e15, 1e15));
}

// Writes a code point as UTF-16: one unit, or a surrogate pair when `room` allows it;
// false, writing nothing, when it does not.
bool WriteCodePoint(uint32_t cp, char16_t* out, int32_t room, uint32_t& count) {
    // The count is set only on success, so a caller that falls back keeps its own value in it.
    // U+1F600 becomes D83D DE00.
    if (cp <= 0xFFFF) {
        out[0] = static_cast<char16_t>(cp);
        count = 1;
        return true;
    }
    // A pair is never cut in half: without room for both units the caller gets the
    // substitute.
    if (room < 2) return false;
    out[0] = Common::HighSurrogateOf(cp);
    out[1] = Common::LowSurrogateOf(cp);
    count = 2;
    return true;
}

} // namespace

SimpleFont::SimpleFont(SDF::Obj* font_dict) : FontImpl(font_dict) {}

SimpleFont::SimpleFont(SDF::Obj* font_dict, WithoutDescriptor tag) : FontImpl(font_dict, tag) {}

SimpleFont::~SimpleFont() = default;

double SimpleFont::GetWidth(uint32_t char_code) const {
    return char_code < 256 ? m_widths[char_code] : 0.0;
}

double SimpleFont::GetMaxWidth() const {
    double max_width = 0;
    for (double width : m_widths) max_width = std::max(max_width, width);
    return max_width;
}

void SimpleFont::TakeStandardMetrics() {
    // m_base14_type must be set before the call, since it picks the record.
    if (mp_font_descriptor) return;
    const Base14Font& record = GetBase14Font(m_base14_type);
    m_ascent = record.ascent;
    m_descent = record.descent;
    m_bbox = Rect(record.llx, record.lly, record.urx, record.ury);
}

// Copies pointers, not text, and overwrites all 256 entries, so it has to run before
// AddEncodingDifferences or the names set there are lost.
void SimpleFont::InstallEncoding(const GlyphNameTable& table, int32_t kind) {
    std::copy(table.begin(), table.end(), m_encoding.begin());
    m_base_encoding = kind;
}

// A deque leaves its elements in place when it grows at the end. In a vector, growth could move a
// short string held inside its object, and the pointers in m_encoding would dangle.
const char* SimpleFont::KeepGlyphName(const char* name) {
    return m_glyph_names.emplace_back(name).c_str();
}

bool SimpleFont::InitBaseEncoding(bool pass_damage) {
    // Cleared first, so that after a false return the caller starts from an empty table and can
    // install its own.
    m_encoding.fill(nullptr);
    const SDF::Obj* encoding = mp_font_dict ? mp_font_dict->FindObj(SDF::e_Encoding) : nullptr;
    const SDF::Obj* name = nullptr;
    if (encoding && encoding->IsDict()) {
        name = encoding->FindObj(SDF::e_BaseEncoding);
    } else if (encoding && encoding->IsName()) {
        name = encoding;
    }
    if (!name || (pass_damage && !name->IsName())) return false;
    const char* text = name->GetName();
    for (const NamedEncoding& named : kNamedEncodings) {
        if (std::strcmp(text, named.name) == 0) {
            InstallEncoding(*named.table, named.kind);
            return true;
        }
    }
    return false;
}

// Walks the array with a running code: a number sets it, a name takes it and moves it on by one.
// [39 /quotesingle 96 /grave /a] names the codes 39, 96 and 97, and a later entry for a code
// replaces an earlier one.
bool SimpleFont::AddEncodingDifferences(bool pass_damage) {
    const SDF::Obj* encoding = mp_font_dict ? mp_font_dict->FindObj(SDF::e_Encoding) : nullptr;
    if (!encoding || !encoding->IsDict()) return false;
    const SDF::Obj* differences = encoding->FindObj(SDF::e_Differences);
    if (!differences || !differences->IsArray()) return false;
    int64_t code = 0;
    const size_t size = differences->Size();
    for (size_t i = 0; i < size; ++i) {
        const SDF::Obj* element = differences->GetAt(i)->Resolve();
        if (element && element->IsNumber()) {
            // The sign is dropped, so -65 starts at 65.
            code = std::abs(TruncatedNumber(element));
        } else if (element && element->IsName()) {
            // Names that fall beyond 255 are not stored but still advance the code.
            if (code >= 0 && code < 256) m_encoding[code] = KeepGlyphName(element->GetName());
            ++code;
        } else if (!pass_damage) {
            PLX_RAISE("Font has invalid encoding differences.");
        }
    }
    // Reached only when there is a differences array; without one the unnamed codes stay null.
    for (size_t c = 0; c < 256; ++c) {
        if (!m_encoding[c]) m_encoding[c] = kStandardEncoding[c];
    }
    return true;
}

// Needs a font dictionary and, when /Widths is absent, a finished encoding. Codes outside the
// given range keep m_missing_width.
void SimpleFont::InitWidths() {
    m_widths.fill(m_missing_width);
    const SDF::Obj* first = mp_font_dict->FindObj(SDF::e_FirstChar);
    const SDF::Obj* last = mp_font_dict->FindObj(SDF::e_LastChar);
    int64_t first_char = first ? TruncatedNumber(first) : 0;
    int64_t last_char = last ? TruncatedNumber(last) : 255;
    PLX_VERIFY_AS(first_char >= 0 && first_char < 256 && last_char >= 0 && last_char < 256,
                  "first_char>=0 && first_char<256 && last_char>=0 && last_char<256",
                  "Font has invalid advance widths.");
    if (const SDF::Obj* widths = mp_font_dict->FindObj(SDF::e_Widths)) {
        const int64_t n = static_cast<int64_t>(widths->Size());
        // A short array ends the range early: with first 32, last 126 and 10 widths the last code
        // becomes 41. An empty array gives 31, and the loop does not run.
        if (n < last_char - first_char + 1) last_char = std::min<int64_t>(n - 1 + first_char, 255);
        for (int64_t c = first_char; c <= last_char; ++c) {
            m_widths[c] = widths->GetAt(static_cast<size_t>(c - first_char))->GetNumber();
        }
        return;
    }
    PLX_VERIFY_AS(m_base14_type != Font::e_null, "m_base14_type != Font::e_null",
                  "Non-standard font is missing 'Widths' array");
    InitStandardWidths();
}

// A code with neither a glyph in the table nor a place in kWhiteSpaceBytes keeps the width it had:
// m_missing_width when called from InitWidths, 0 in a font whose widths were not filled before.
void SimpleFont::InitStandardWidths() {
    const Base14Font& builtin = GetBase14Font(m_base14_type);
    PLX_VERIFY_AS(builtin.widths != nullptr, "builtinFont->widths != 0",
                  "Quillo is not initialized");
    uint16_t space = 0;
    builtin.widths->GetWidth("space", space);
    m_widths[32] = space;
    for (size_t c = 0; c < 256; ++c) {
        uint16_t width = 0;
        if (m_encoding[c] && builtin.widths->GetWidth(m_encoding[c], width)) {
            m_widths[c] = width;
        } else if (std::find(std::begin(kWhiteSpaceBytes), std::end(kWhiteSpaceBytes), c) !=
                   std::end(kWhiteSpaceBytes)) {
            m_widths[c] = space;
        }
    }
}

// Double-checked locking: the acquire load pairs with the release store, so a thread that sees the
// flag also sees the whole table. The second test keeps a thread that waited for the lock from
// building it again.
void SimpleFont::EnsureUnicodeTable() {
    if (m_unicode_built.load(std::memory_order_acquire)) return;
    std::lock_guard<std::mutex> lock(m_font_lock);
    if (m_unicode_built.load(std::memory_order_relaxed)) return;
    BuildUnicodeTable();
    m_unicode_built.store(true, std::memory_order_release);
}

// Tries each name in order as a joined name, in the glyph list, as "uni" or "u" with hex digits,
// then as a number. It looks for /ToUnicode in the dictionary itself, since LoadToUnicode would
// lock m_font_lock again in the same thread. GetType is virtual, so a call from the base
// constructor would not reach the kind's own answer.
void SimpleFont::BuildUnicodeTable() {
    const bool zapf_dingbats = m_base14_type == Font::e_zapf_dingbats;
    const bool has_tounicode = mp_font_dict && mp_font_dict->FindObj(SDF::e_ToUnicode);
    // The number base and offset of names read as numbers ("g3", "C65"), settled by the
    // first such name.
    bool number_rule_settled = false;
    int base = 16;
    uint32_t offset = 0;
    for (size_t code = 0; code < 256; ++code) {
        const char* name = m_encoding[code];
        uint32_t value = kNoUnicode;
        if (!name) {
            m_unicode[code] = value;
            continue;
        }
        // The search starts at the second character, so ".notdef" stays whole while "a.alt" is
        // read as "a". An empty name is caught first, because name + 1 would lie past its
        // terminator.
        const char* dot = name[0] ? std::strchr(name + 1, '.') : nullptr;
        const std::string base_name(name,
                                    dot ? static_cast<size_t>(dot - name) : std::strlen(name));
        if (base_name.find('_') != std::string::npos) {
            value = kComposedName;
            for (const Ligature& ligature : kLigatureNames) {
                // The whole name is compared, suffix included: "f_i" gives U+FB01, but "f_i.alt"
                // stays a composed name.
                if (std::strcmp(name, ligature.name) == 0) value = ligature.unicode;
            }
            m_unicode[code] = value;
            continue;
        }
        const char* l = base_name.c_str();
        const size_t len = base_name.size();
        uint16_t unit = 0;
        if (GlyphNameToCodeUnit(l, zapf_dingbats, unit)) {
            value = unit;
        } else if (len == 7 && std::strncmp(l, "uni", 3) == 0 &&
                   std::all_of(l + 3, l + 7, IsUpperHex)) {
            value = HexValue(l + 3, 4);
        } else if (len >= 5 && len <= 7 && l[0] == 'u' && std::all_of(l + 1, l + len, IsUpperHex)) {
            // At most six digits get here, so the value cannot overflow: "u1F600" gives U+1F600.
            value = HexValue(l + 1, len - 1);
            // A value beyond Unicode names no character.
            if (value > 0x10FFFF) value = kNoUnicode;
        } else if (len >= 2 && !has_tounicode) {
            const char* digits = IsLetter(l[0]) ? l + 1 : l;
            if (IsHex(*digits)) {
                if (!number_rule_settled) {
                    number_rule_settled = true;
                    const bool long_names =
                        std::any_of(m_glyph_names.begin(), m_glyph_names.end(),
                                    [](const std::string& n) { return n.size() >= 4; });
                    // Base 16 stays only when no kept name, number-like or not, has four
                    // characters or more, this first name does not begin with A, a or g, and the
                    // names are not their own decimal codes. "C65" is then 0x65, U+0065; in base
                    // 10 it is U+0041.
                    if (long_names || l[0] == 'A' || l[0] == 'a' || l[0] == 'g' ||
                        NamesCodesInDecimal(m_encoding.data()))
                        base = 10;
                    // The offset holds for the later names too: "g3" gives 3 + 30 = 33, U+0021.
                    if (l[0] == 'g') offset = 30;
                }
                // In a TrueType font the number itself is not used: "g3" at code 65 gives U+0041.
                if (GetType() == Font::e_TrueType) {
                    value = static_cast<uint32_t>(code);
                } else {
                    const long number = std::strtol(digits, nullptr, base);
                    // strtol stops at the first character that is no digit in the base. A result
                    // of 0 is the same as kNoUnicode.
                    value = (static_cast<uint16_t>(number) + offset) & 0xFFFF;
                }
            }
        }
        // Remapped here, where the table is written, so that every reader of the table (the
        // Unicode mapping both ways, a TrueType font's glyph lookup) sees the same values.
        uint16_t replacement = 0;
        // The range is tested first because the cast would cut U+1F634 down to U+F634, a
        // private-use value.
        if (value <= 0xFFFF && IsRemappedPrivateUse(static_cast<uint16_t>(value), &replacement))
            value = replacement;
        m_unicode[code] = value;
    }
}

bool SimpleFont::MapToUnicode(uint32_t char_code, char16_t* out, int32_t room, uint32_t& count,
                              bool use_tounicode) {
    // Without room nothing is written and the count is left alone. Past this point out[0] holds a
    // substitute even when the result is false.
    if (room < 1) return false;
    EnsureUnicodeTable();
    count = 1;
    if (char_code > 255) {
        out[0] = 0xFFFD;
        return false;
    }
    LoadToUnicode();
    if (use_tounicode && mp_tounicode) {
        if (mp_tounicode->MapToUnicode(char_code, out, room, count)) {
            uint16_t replacement = 0;
            // Only the first unit is tested, and its replacement stands for the whole sequence the
            // CMap gave.
            if (count >= 1 && IsRemappedPrivateUse(out[0], &replacement)) {
                out[0] = replacement;
                count = 1;
            }
            return true;
        }
        if (m_unicode[char_code] == kNoUnicode) {
            // A code the CMap leaves out, in a font that names no character for it, is
            // taken to be its own character.
            out[0] = static_cast<char16_t>(char_code);
            count = 1;
            return true;
        }
        // The failed lookup may have changed the count, and the substitute below needs it to be 1.
        count = 1;
    }
    const uint32_t value = m_unicode[char_code];
    if (value != kNoUnicode && value != kComposedName) {
        if (WriteCodePoint(value, out, room, count)) return true;
    } else if (value == kComposedName) {
        if (MapLigatureNameToUnicode(char_code, out, room, count)) return true;
        count = 1;
    }
    // Code 65 gives U+E041. A code point above U+FFFF also ends here when there is room for one
    // unit only.
    out[0] = static_cast<char16_t>(0xE000 + char_code);
    return false;
}

// The flag is set even when there is no stream or it does not parse, so a damaged one is not
// parsed again on each call.
bool SimpleFont::LoadToUnicode() {
    if (!m_tounicode_tried.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(m_font_lock);
        if (!m_tounicode_tried.load(std::memory_order_relaxed)) {
            const SDF::Obj* stream =
                mp_font_dict ? mp_font_dict->FindObj(SDF::e_ToUnicode) : nullptr;
            if (stream && stream->IsStream()) {
                try {
                    mp_tounicode = CMap::Create(*stream);
                } catch (const Common::Exception&) {
                    mp_tounicode.reset();
                }
            }
            m_tounicode_tried.store(true, std::memory_order_release);
        }
    }
    return mp_tounicode != nullptr;
}

// Searches the values made from the glyph names; the ToUnicode CMap is not consulted. A character
// above U+FFFF cannot be asked for, and char_code is left alone on failure.
bool SimpleFont::MapFromUnicode(uint16_t unit, uint32_t& char_code) {
    EnsureUnicodeTable();
    for (uint32_t code = 0; code < 256; ++code) {
        if (m_unicode[code] == unit) {
            char_code = code;
            return true;
        }
    }
    return false;
}

// "T_h" gives T in the loop and h after it, so the count is 2; with room for one unit, h is
// dropped and the result is still true. An unknown part gives false after earlier units were
// written, which MapToUnicode then replaces.
bool SimpleFont::MapLigatureNameToUnicode(uint32_t char_code, char16_t* out, int32_t room,
                                          uint32_t& count) {
    const char* name = char_code < 256 ? m_encoding[char_code] : nullptr;
    if (!name || name[0] == '_' || !std::strchr(name, '_')) return false;
    count = 0;
    const char* part = name;
    const char* underscore = std::strchr(part, '_');
    // Compared as signed 64-bit values, since a negative room converted to unsigned would look
    // huge.
    while (static_cast<int64_t>(count) < room) {
        const std::string piece(part, static_cast<size_t>(underscore - part));
        uint16_t unit = 0;
        if (!GlyphNameToCodeUnit(piece.c_str(), false, unit)) return false;
        out[count++] = static_cast<char16_t>(unit);
        part = underscore + 1;
        underscore = std::strchr(part, '_');
        if (!underscore) break;
    }
    if (static_cast<int64_t>(count) >= room) return true;
    uint16_t unit = 0;
    if (!GlyphNameToCodeUnit(part, false, unit)) return false;
    out[count++] = static_cast<char16_t>(unit);
    return true;
}

} // namespace plx::PDF::Fnt
