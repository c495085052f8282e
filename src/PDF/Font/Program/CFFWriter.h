#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Filters/FilterWriter.h"
#include "Filters/MemoryFilter.h"

namespace plx::PDF::Fnt {

// Builds a CID-keyed CFF font program (Type 2 charstrings) from glyph outlines. It knows
// nothing of PDF: the caller sets the scale (1000 divided by the font's units per em),
// adds the glyphs in glyph order, glyph 0 first, and asks for the font with the CIDs of
// glyphs 1 and up. Outlines become charstrings when added; no hints, subroutines or
// accents are written, and the Private DICT holds fixed alignment zones.
//
// One writer serves many fonts in turn: a finished font resets the glyphs, strings and
// bounding box (the scale stays), and the buffer it returns is overwritten by the next.
class CFFWriter {
public:
    CFFWriter();

    void SetScale(double scale) { m_scale = scale; }
    double GetScale() const { return m_scale; }
    uint32_t GetGlyphCount() const { return m_glyph_count; }

    // Appends a glyph of advance `width` (font units) with the outline `oprs`/`pts` in the
    // glyph outline form (1 moveto, 2 lineto, 3 cubic curveto, 4 quadratic curveto,
    // 6 closepath; x then y per point, y pointing down), in font units. Raises "Bad glyph
    // path" when the points run short of the operators.
    void AddGlyph(double width, const std::vector<uint8_t>& oprs, const std::vector<double>& pts);

    // Writes the font named `font_name` with a font DICT named `second_name`; `cids` are
    // the CIDs of glyphs 1 and up in ascending order (glyph 0 is CID 0), so their number
    // must be the glyph count less one and none may be 0 ("The CIDs do not match the
    // glyphs"); more than 65535 glyphs raise "Too many glyphs". Returns the font's bytes
    // and their count in `length`, valid until the writer is used again; null when the
    // layout does not settle within five passes (the writer is then not reset).
    const uint8_t* WriteCIDFont(uint32_t& length, const std::string& font_name,
                                const std::string& second_name, const std::set<uint16_t>& cids);

    // Operand encoders, writing into the current target.
    void WriteDictInt(int32_t v);
    void WriteDictReal(double v);
    void WriteCharStringInt(int32_t v);
    void WriteCharStringNumber(double v);
    void WriteUInt32BE(uint32_t v);
    // The string identifier of `text`, registering it when new (from 391 up).
    uint16_t GetStringID(const std::string& text);

private:
    // Offsets and lengths measured in one pass of the font writing and used by the next.
    struct Layout {
        uint32_t charset = 0;
        uint32_t char_strings = 0;
        uint32_t fd_select = 0;
        uint32_t fd_array = 0;
        uint32_t private_offset = 0;
        uint32_t private_length = 0;
        uint32_t top_dict_length = 0;
        uint32_t font_dict_length = 0;
        bool operator==(const Layout&) const = default;
    };

    void Put(uint8_t byte) {
        mp_target->WriteUChar(byte);
        ++*mp_position;
    }
    void PutBytes(const void* data, size_t n);
    void PutUInt16(uint32_t v);
    // The one-, two- and three-byte integer forms that DICTs and charstrings share; false
    // (nothing written) beyond 16 bits.
    bool WriteShortInt(int32_t v);
    void Target(bool char_strings);

    void WriteCharString(double width, const std::vector<uint8_t>& oprs,
                         const std::vector<double>& pts);
    void WritePass(const Layout& used, Layout& measured, const std::string& font_name,
                   const std::set<uint16_t>& cids);
    void WriteTopDict(const Layout& used, const std::set<uint16_t>& cids);
    void WriteROS();
    void WriteBBoxAndMatrix();
    void WriteStringIndex();
    void WriteCharset(const std::set<uint16_t>& cids);
    void WriteFDSelect();
    void WriteCharStrings();
    void Patch(uint32_t at, uint32_t value);
    void Reset();

    double m_scale = 1.0;
    uint32_t m_glyph_count = 0;
    double m_bbox[4];
    std::vector<uint32_t> m_glyph_ends;
    std::map<std::string, uint16_t> m_string_ids;
    std::vector<std::string> m_strings;

    Filters::MemoryFilter m_char_strings;
    Filters::MemoryFilter m_output;
    Filters::FilterWriter m_char_strings_writer;
    Filters::FilterWriter m_output_writer;
    uint32_t m_char_strings_size = 0;
    uint32_t m_output_size = 0;
    Filters::FilterWriter* mp_target;
    uint32_t* mp_position;
};

} // namespace plx::PDF::Fnt
