#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Common/Matrix2D.h"
#include "PDF/Font/CharCodeIterator.h"
#include "PDF/Rect.h"
#include "SDF/SharedResourcePtr.h"

namespace plx {
class UString;
}

namespace plx::SDF {
class Obj;
class SDFDoc;
}

namespace plx::PDF {

class FontImpl;

// A font handle: one SharedResourcePtr (mp_impl) to the FontImpl of a font dictionary.
// Copies share the implementation as SharedResourcePtr does. A font built from a
// dictionary of a document is shared through the document's resource cache, so every
// handle on that dictionary reaches the one implementation; a font built from a dictionary
// without a document belongs to its handles alone (the dictionary is borrowed and must
// outlive them).
//
// Metrics are in 1000-unit glyph space, except the glyph outlines of a font's own
// program and GetBuiltInWidth, which are in the program's design units (GetUnitsPerEm per
// em). Type 3 widths are in glyph space as /Widths gives them.
//
// An empty handle may be held and copied; every other operation on it raises "Bad font"
// (condition "mp_impl").
class Font {
public:
    // Font kinds of GetType.
    enum Type : int32_t {
        e_Type1 = 0,
        e_TrueType = 1,
        e_MMType1 = 2,
        e_Type3 = 3,
        e_Type0 = 4,
        e_CIDType0 = 5,
        e_CIDType2 = 6,
    };

    // The 14 standard fonts; e_null is none.
    enum Base14Type : int32_t {
        e_times_roman = 0,
        e_times_bold = 1,
        e_times_italic = 2,
        e_times_bolditalic = 3,
        e_helvetica = 4,
        e_helvetica_bold = 5,
        e_helvetica_oblique = 6,
        e_helvetica_boldoblique = 7,
        e_courier = 8,
        e_courier_bold = 9,
        e_courier_oblique = 10,
        e_courier_boldoblique = 11,
        e_symbol = 12,
        e_zapf_dingbats = 13,
        e_null = 14,
    };

    // An empty handle.
    Font() = default;
    // The font of a font dictionary, found in or registered into its document's cache;
    // empty for null. Raises "Bad font" (condition "v") when the cache holds another kind
    // of resource for the dictionary, and whatever the kind's constructor raises (a
    // missing /Subtype, "Non-standard font is missing the descriptor", ...); nothing is
    // cached then.
    explicit Font(SDF::Obj* font_dict);
    // A handle that takes `impl` over as its only owner so far (null: an empty handle).
    explicit Font(FontImpl* impl);
    // The stand-in for a font dictionary that Font(font_dict) refuses: for a simple font the
    // standard font its name suggests (else Helvetica) read through the dictionary's
    // encoding and /ToUnicode, for a Type 0 font the font with a descendant stood in for
    // (FontImpl::CreateStandIn). The handle is its only owner; the cache keeps nothing, so
    // the dictionary is still refused. Raises "Bad font" for a dictionary of a CID font or
    // none.
    static Font CreateStandIn(SDF::Obj* font_dict);
    // The standard font that stands in, e_null for a font that is no stand-in.
    Base14Type GetStandIn() const;

    // Creation. Each adds objects to `doc`, in memory until the document is saved.
    //
    // A new standard Type 1 font (a new indirect dictionary per call, /Encoding
    // /WinAnsiEncoding for all 14). A code of e_null or beyond raises "Not a base14 font"
    // after the dictionary was made.
    static Font Create(SDF::SDFDoc& doc, Base14Type type);
    // A non-embedded composite font (Identity-H over a CIDFontType0 font of the Identity
    // ordering) drawn by the system font of a family, able to show `text` when given. The
    // font is registered in the catalog's private font registry under its normalised name
    // and character set, and a later call with the same name and character set returns the
    // registered font. The catalog is required ("Doc root not found").
    static Font CreateByName(SDF::SDFDoc& doc, const char* name, const UString* text = nullptr);
    // The same for the family, boldness and slant of `like`.
    static Font CreateLike(SDF::SDFDoc& doc, const Font& like, const UString* text = nullptr);
    // The worker of both: normalises `name` (ParseFontName, then "-Bold", "-Italic" or
    // "-BoldItalic" by the flags), sets `style` and the flags as the parsing finds them.
    static Font CreateNonEmbeddedCIDFont(SDF::SDFDoc& doc, std::string& name, std::string& style,
                                         bool& bold, bool& italic, const UString* text);

    Type GetType() const;
    bool IsSimple() const;
    // The /FontDescriptor dictionary, or null. Borrowed from the document.
    SDF::Obj* GetDescriptor() const;
    // /BaseFont (a string /BaseFont as ASCII with "\UXXXX" escapes); empty without one.
    std::string GetName() const;
    std::string GetFamilyName() const;
    uint16_t GetUnitsPerEm() const;
    bool IsFixedWidth() const;
    bool IsSerif() const;
    bool IsSymbolic() const;
    bool IsItalic() const;
    bool IsAllCap() const;
    bool IsForceBold() const;
    bool IsHorizontalMode() const;
    void SetHMode(bool horizontal);

    double GetWidth(uint32_t char_code) const;
    double GetMaxWidth() const;
    double GetMissingWidth() const;
    // Type 0 fonts only: the vertical advance of a code and its position vector.
    double GetVerticalAdvance(uint32_t char_code, double& pos_vect_x, double& pos_vect_y) const;

    // The char codes of the font program's selected character map; the iterators are
    // valid while the font lives.
    CharCodeIterator CharCodeBegin() const;
    CharCodeIterator CharCodeEnd() const;

    // Writes the Unicode of a code as UTF-16 units into `out` (room for `room` units) and
    // their number into `count`, never more than `room`. True when the Unicode is known;
    // false when `out` holds a private-use or replacement substitute (or, with no room,
    // nothing). `use_tounicode` allows the font's ToUnicode CMap.
    bool MapToUnicode(uint32_t char_code, char16_t* out, int32_t room, uint32_t& count,
                      bool use_tounicode = true) const;

    // The outline of a code's glyph (see FontImpl for the operator and point lists).
    // `transform`, when given, applies after the outline's own units. With
    // `is_glyph_index` the code is a glyph index of the program. `glyph_index` receives
    // the glyph used (0 when none).
    bool GetGlyphPath(uint32_t char_code, std::vector<uint8_t>& oprs, std::vector<double>& pts,
                      bool conics2cubics, const Common::Matrix2D* transform = nullptr,
                      bool is_glyph_index = false, uint32_t* glyph_index = nullptr) const;

    bool IsEmbedded() const;
    double GetAscent() const;
    double GetDescent() const;
    Rect GetBBox() const;
    bool IsCFF() const;
    // Type 3 fonts: /FontMatrix (the identity for other kinds) and the glyph procedure of
    // a code (null when none; borrowed from the document).
    Common::Matrix2D GetType3FontMatrix() const;
    SDF::Obj* GetType3GlyphStream(uint32_t char_code) const;
    // Type 0 fonts only.
    Font GetDescendant() const;
    uint32_t MapToCID(uint32_t char_code) const;

    // The glyph index of a code in the font program; false (index 0) when the font has no
    // usable program or the code is out of the kind's range.
    bool GetGlyphIndex(uint32_t char_code, uint32_t& glyph_index) const;
    // The program's advance of a code in design units; -1 without an open program.
    double GetBuiltInWidth(uint32_t char_code) const;
    // Metrics of a glyph index, in 1000-unit glyph space; -1 without a usable program.
    double GetGIDHorzAdvance(uint32_t glyph_index) const;
    double GetGIDVertAdvance(uint32_t glyph_index) const;
    double GetGIDDescender(uint32_t glyph_index) const;

    void ReadFontDescriptor();
    // Substitution: the descriptor filled from the substitute (null when its metrics
    // cannot be read) and a character's advance in it.
    SDF::Obj* InitSubstFontDescriptor();
    int32_t GetSubstGlyphWidth(uint32_t unicode_char) const;

    // The implementation's recursive mutex, for callers that hold it across several
    // operations. Valid while the implementation lives.
    std::recursive_mutex& GetFontMutex() const;
    // Makes the substitute's outline lookup take its character as a glyph id and
    // `width_code` as the code whose width applies.
    void SetGIDMap(bool is_gid, uint32_t width_code);

    // The implementation, or null for an empty handle; valid while this handle holds it.
    FontImpl* GetImpl() const;
    explicit operator bool() const { return static_cast<bool>(mp_impl); }

private:
    // Registers a newly built implementation in its document's cache (or keeps it alone
    // when the dictionary belongs to no document) and links this handle to it.
    void Adopt(std::unique_ptr<FontImpl> impl);

    SDF::SharedResourcePtr mp_impl;
};

// Whether a UTF-16 unit (its low 16 bits) counts as white space: the controls U+0001 to
// U+001F, the space, the no-break space, U+2000..U+200F, U+2028..U+202F and U+206A..U+206F.
bool IsWhiteSpaceCode(uint32_t unit);

} // namespace plx::PDF
