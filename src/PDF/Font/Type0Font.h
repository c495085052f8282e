#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "PDF/Font/FontImpl.h"

namespace plx::PDF::Fnt {

class CMap;

// A composite (Type 0) font: its encoding CMap cuts shown bytes into codes and turns codes
// into CIDs, and its one descendant CID font (a Font handle) answers for the CIDs: widths,
// vertical metrics, glyphs, the descriptor. Unicode comes from the font's /ToUnicode CMap
// or, for the four Adobe CJK collections, the collection's predefined "-UCS2" CMap, with
// private-use code points as the fall-back.
//
// The encoding CMap and the descendant are settled by the constructor; the Unicode sources
// are looked up once, on the first Unicode question (a "-UCS2" CMap that fails to load is
// not tried again). After that every query reads immutable tables and takes no lock.
class Type0Font : public FontImpl {
public:
    // Raises the object layer's missing-key error without /Encoding or /DescendantFonts,
    // and for a descendant without /CIDSystemInfo, /Registry or /Ordering (or with a
    // Registry or Ordering that is no string); what making the descendant raises passes
    // through. An encoding CMap that cannot be had is no error: every byte is then a code
    // of its own, code 0 and CID 0.
    explicit Type0Font(SDF::Obj* font_dict);
    // The same font with a StandInCIDFont for a descendant that is missing or cannot be
    // made (FontImpl::CreateStandIn). Raises only without /Encoding.
    struct WithStandInDescendant {};
    Type0Font(SDF::Obj* font_dict, WithStandInDescendant);
    ~Type0Font() override;

    Font::Type GetType() const override { return Font::e_Type0; }
    bool IsSimple() const override { return false; }
    SDF::Obj* GetDescriptor() const override;
    std::string GetFamilyName() override;
    uint16_t GetUnitsPerEm() override;
    bool IsFixedWidth() const override;
    bool IsSerif() const override;
    bool IsSymbolic() const override;
    bool IsItalic() const override;
    bool IsAllCap() const override;
    bool IsForceBold() const override;
    // The encoding CMap's writing mode; horizontal without one.
    bool IsHorizontalMode() const override;
    void SetHMode(bool) override {}
    double GetWidth(uint32_t char_code) const override;
    double GetMaxWidth() const override;
    double GetMissingWidth() const override;
    double GetVerticalAdvance(uint32_t char_code, double& pos_vect_x,
                              double& pos_vect_y) const override;
    CharCodeIterator CharCodeBegin() override;
    CharCodeIterator CharCodeEnd() override;
    // Under the descendant's font lock. A font whose descendant is not embedded draws the
    // code's Unicode character from the substitute (or the CID as a glyph id when the code
    // has no Unicode); an embedded one draws the code's CID.
    bool GetGlyphPath(uint32_t char_code, std::vector<uint8_t>& oprs, std::vector<double>& pts,
                      bool conics2cubics, const Common::Matrix2D* transform, bool is_glyph_index,
                      uint32_t* glyph_index) override;
    using FontImpl::GetGlyphPath;
    // The collection's "-UCS2" CMap (for the CID of the code), then /ToUnicode (for the code
    // itself). A hit whose first unit is a remapped private-use code point gives its
    // replacement alone. No hit gives U+E000 plus the code (below 6399; U+FFFD beyond) and
    // false. `use_tounicode` is not consulted. With `room` below 1 nothing is written.
    bool MapToUnicode(uint32_t char_code, char16_t* out, int32_t room, uint32_t& count,
                      bool use_tounicode) override;
    // Raises "GetEncoding() can't be applied to Type0 font.".
    const char* const* GetEncoding() override;
    bool IsEmbedded() override;
    double GetAscent() override;
    double GetDescent() override;
    Rect GetBBox() override;
    bool IsCFF() const override;
    Font GetDescendant() override;
    // The encoding CMap's ReadCode (see CMap::ReadCode: the length may exceed `byte_count`);
    // without a CMap one byte, code 0 and CID 0.
    int32_t MapToCID(const uint8_t* bytes, int32_t byte_count, uint32_t& char_code,
                     uint32_t& cid) override;
    uint32_t MapToCID(uint32_t char_code) override;
    bool GetGlyphIndex(uint32_t char_code, uint32_t& glyph_index) override;
    double GetBuiltInWidth(uint32_t char_code) override;
    double GetGIDHorzAdvance(uint32_t glyph_index) override;
    double GetGIDVertAdvance(uint32_t glyph_index) override;
    double GetGIDDescender(uint32_t glyph_index) override;
    void ReadFontDescriptor() override;
    // The descendant's damage: the glyphs and the program are its.
    std::string GetDamage() const override;
    // The descendant's.
    bool DrawsNoGlyphs() const override;
    SDF::Obj* InitSubstFontDescriptor() override;
    int32_t GetSubstGlyphWidth(uint32_t unicode_char) override;

    // The character collection: the descendant's Registry, "-" and Ordering.
    const std::string& GetCollection() const { return m_collection; }

private:
    void ReadEncoding();
    uint32_t CIDOf(uint32_t char_code) const;
    void LookUpUnicodeSources();

    std::unique_ptr<CMap> mp_encoding;
    Font m_descendant;
    std::string m_collection;
    // The Unicode sources (the base's ToUnicode CMap and the collection's) are looked up
    // once; afterwards they are only read.
    std::once_flag m_unicode_once;
    std::unique_ptr<CMap> mp_collection_unicode;
};

// The character collection of a CID font dictionary: /CIDSystemInfo's /Registry, "-" and
// /Ordering. Raises the object layer's errors when a key is missing or a value is no string.
std::string GetRegistryOrdering(const SDF::Obj& cid_font_dict);

} // namespace plx::PDF::Fnt
