#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "PDF/Font/Encodings.h"
#include "PDF/Font/FontImpl.h"

namespace plx::PDF::Fnt {

// The base of the single-byte font kinds (Type 1, multiple master, TrueType, Type 3): the
// encoding (code to glyph name), the advance widths and the Unicode of each of the 256
// codes, read from /Encoding (with /BaseEncoding and /Differences), /FirstChar, /LastChar,
// /Widths and /ToUnicode. The kinds' constructors call InitBaseEncoding, their own
// fall-backs, AddEncodingDifferences and InitWidths, in that order.
//
// The encoding and the widths are final when construction ends and are read without a
// lock. The Unicode table is built once, on the first MapToUnicode or MapFromUnicode,
// under the font lock; afterwards it is read without one.
class SimpleFont : public FontImpl {
public:
    // Base-encoding kinds.
    enum BaseEncoding : int32_t {
        e_no_encoding = 0,
        e_standard_encoding = 1,
        e_winansi_encoding = 2,
        e_macroman_encoding = 3,
        e_macexpert_encoding = 4,
    };

    explicit SimpleFont(SDF::Obj* font_dict);
    // The same without reading the descriptor (a stand-in font).
    SimpleFont(SDF::Obj* font_dict, WithoutDescriptor);
    ~SimpleFont() override;

    bool IsSimple() const override { return true; }
    bool IsHorizontalMode() const override { return true; }
    // The width of a code in the units of /Widths; 0 for codes above 255.
    double GetWidth(uint32_t char_code) const override;
    // The largest width, 0 when none is positive.
    double GetMaxWidth() const override;
    // In this order: a code above 255 gives U+FFFD; the ToUnicode CMap when allowed (a code
    // it lacks and the encoding cannot map gives the code itself); the Unicode of the code's
    // glyph name; a name joined from parts by '_' gives the parts; else U+E000 plus the
    // code and false. Values U+F634..U+F8EA with a remap give their ordinary characters.
    bool MapToUnicode(uint32_t char_code, char16_t* out, int32_t room, uint32_t& count,
                      bool use_tounicode) override;
    // The lowest code whose Unicode value is `unit`.
    bool MapFromUnicode(uint16_t unit, uint32_t& char_code) override;
    const char* const* GetEncoding() override { return m_encoding.data(); }
    Font::Base14Type GetBase14Type() const override { return m_base14_type; }

    // Installs the base encoding that /Encoding names (directly or as /BaseEncoding); false,
    // with every code unnamed, when it names none of the four standard encodings. A
    // /BaseEncoding that is no name raises the object model's kind error, unless
    // `pass_damage` (a stand-in reads what it can) makes it count as none.
    bool InitBaseEncoding(bool pass_damage = false);
    // Applies /Encoding's /Differences, then gives every unnamed code its StandardEncoding
    // name; false when there are none. Raises "Font has invalid encoding differences." for
    // an element that is neither a number nor a name, which `pass_damage` passes over.
    bool AddEncodingDifferences(bool pass_damage = false);
    // Fills the widths from /FirstChar, /LastChar and /Widths, or from the standard font's
    // width table. Raises "Font has invalid advance widths." for a first or last code
    // outside 0 to 255, "Non-standard font is missing 'Widths' array" and "Quillo is not
    // initialized".
    void InitWidths();
    // The widths of the standard font m_base14_type (set) for the codes' glyph names.
    void InitStandardWidths();
    // Reads /ToUnicode once, when it is a CMap stream; a stream that does not parse leaves
    // the font without one. Whether the font holds a ToUnicode CMap.
    bool LoadToUnicode();
    // The parts of a name joined by '_' ("T_h"), each through the glyph list, at most
    // `room` units.
    bool MapLigatureNameToUnicode(uint32_t char_code, char16_t* out, int32_t room, uint32_t& count);

protected:
    // Unicode values that stand for something else than a character.
    static constexpr uint32_t kNoUnicode = 0;
    static constexpr uint32_t kComposedName = 0xFF00;

    // A font without descriptor takes the ascent, descent and box of the standard font
    // its name stands for (m_base14_type, which the kind has checked).
    void TakeStandardMetrics();
    // Installs a whole 256-entry table as the encoding.
    void InstallEncoding(const GlyphNameTable& table, int32_t kind);
    // Keeps a copy of a glyph name for the font's life and returns it.
    const char* KeepGlyphName(const char* name);
    // Fills the Unicode table; the font lock is held.
    void BuildUnicodeTable();
    // Builds the Unicode table once.
    void EnsureUnicodeTable();

    Font::Base14Type m_base14_type = Font::e_null;
    int32_t m_base_encoding = e_no_encoding;
    // Entries point into the constant tables or into m_glyph_names.
    std::array<const char*, 256> m_encoding{};
    // Glyph names from /Differences and from the program; elements never move.
    std::deque<std::string> m_glyph_names;
    std::array<double, 256> m_widths{};
    // 0: none; kComposedName: the parts of the name; else the code point, private-use values
    // already remapped.
    std::array<uint32_t, 256> m_unicode{};
    std::atomic<bool> m_unicode_built{false};
    std::mutex m_font_lock;
};

} // namespace plx::PDF::Fnt
