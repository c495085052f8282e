#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "PDF/Font/CIDMetrics.h"
#include "PDF/Font/FontImpl.h"

namespace plx::PDF::Fnt {

// The descendant of a Type 0 font: glyphs selected by CID, with the horizontal widths
// (/DW, /W) and vertical metrics (/DW2, /W2) of its glyphs. It maps nothing to Unicode
// itself; the Type 0 font does. Codes given to it are CIDs. The two kinds differ in how a
// CID becomes a glyph index: CIDType0Font (CFF glyphs) takes the CID itself, CIDType2Font
// (TrueType glyphs) goes through its /CIDToGIDMap.
//
// The metrics are settled by the constructor and read without a lock; the writing mode is
// set by the Type 0 font right after the descendant is made. A font that the library
// created (its dictionary has /_CharSet) is the exception: a CID that /W lacks is measured
// in the substitute system font on first request, remembered, and appended to the
// dictionary's /W, under the font's mutex.
class CIDFont : public FontImpl {
public:
    // Raises "The font is missing a FontDescriptor" without /FontDescriptor, and what
    // reading the metrics raises (a /W or /W2 group cut short).
    explicit CIDFont(SDF::Obj* font_dict);
    ~CIDFont() override;

    Font::Type GetType() const override { return Font::e_CIDType0; }
    bool IsHorizontalMode() const override { return m_horizontal; }
    void SetHMode(bool horizontal) override { m_horizontal = horizontal; }
    // The /W width; for a created font the measured width of a CID that /W lacks; else /DW.
    double GetWidth(uint32_t cid) const override;
    // The largest width of /W and of the measured widths, at least 0; /DW does not count.
    double GetMaxWidth() const override;
    // /DW.
    double GetMissingWidth() const override;
    // The vertical advance w1y; the position vector from /W2, else half the width and the
    // default vy.
    double GetVerticalAdvance(uint32_t cid, double& pos_vect_x, double& pos_vect_y) const override;
    // Raises "MapToUnicode() can't be applied to CIDFont font.".
    bool MapToUnicode(uint32_t char_code, char16_t* out, int32_t room, uint32_t& count,
                      bool use_tounicode) override;
    // Raises "GetEncoding() can't be applied to CIDFont font.".
    const char* const* GetEncoding() override;
    // True only for an embedded /FontFile3 of /Subtype /CIDFontType0C. Raises "CIDFont is
    // missing required FontDescriptor" without a descriptor.
    bool IsCFF() const override;
    // The CID itself, once the program loads; 0 and false when it does not.
    bool GetGlyphIndex(uint32_t cid, uint32_t& glyph_index) override;

    // The glyphs of the program's face worth keeping: glyph 0 unless `skip_blank`, and
    // every other glyph that loads and has an outline with at least one contour and
    // point, or that `unicode_font` maps (its MapToUnicode of the glyph index) to white
    // space, which counts exactly when `skip_blank` is false. Empty without a face.
    virtual void BuildGIDSet(std::set<uint32_t>& gids, const Font& unicode_font, bool skip_blank);

protected:
    // A CID font without descriptor, with the metrics of `font_dict` (see StandInCIDFont).
    CIDFont(SDF::Obj* font_dict, WithoutDescriptor);

    const CIDMetrics& Metrics() const { return m_metrics; }

private:
    // Measures, records and appends to /W the width of a CID of a created font.
    int32_t MeasuredWidth(uint32_t cid);

    CIDMetrics m_metrics;
    bool m_horizontal = true;
    // Created fonts: widths measured so far, under the font's mutex.
    bool m_measures_widths = false;
    std::map<uint32_t, int32_t> m_measured;
};

// A CIDFontType0 font: CFF glyphs, addressed by CID.
class CIDType0Font : public CIDFont {
public:
    using CIDFont::CIDFont;
};

// A CIDFontType2 font: TrueType glyphs, addressed through the /CIDToGIDMap stream (two
// bytes per CID, high byte first; an odd last byte is dropped). Without a map stream (the
// name /Identity, or none) the glyph index is the CID.
class CIDType2Font : public CIDFont {
public:
    // The most entries the map keeps: one for every CID.
    static constexpr size_t kMaxMappedCIDs = 65536;

    explicit CIDType2Font(SDF::Obj* font_dict);

    Font::Type GetType() const override { return Font::e_CIDType2; }
    // Through the map for an embedded font with a map: a CID beyond it gives 0 and false.
    // Otherwise the CID itself (0 and false when the program does not load).
    bool GetGlyphIndex(uint32_t cid, uint32_t& glyph_index) override;
    // With a map: only the glyphs that the map reaches.
    void BuildGIDSet(std::set<uint32_t>& gids, const Font& unicode_font,
                     bool skip_blank) override;

private:
    std::vector<uint16_t> m_cid_to_gid;
};

} // namespace plx::PDF::Fnt
