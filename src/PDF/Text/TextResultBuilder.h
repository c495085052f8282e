#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Common/Quad.h"
#include "Common/ReallocArray.h"
#include "PDF/Text/BoxGeometry.h"
#include "PDF/Text/EmitContext.h"
#include "PDF/Text/LineReadingOrder.h"
#include "PDF/Text/TextFlow.h"

namespace plx::SDF {
class Obj;
}

namespace plx::PDF {

// One style of the page's text: font dictionary (borrowed from the document), size and
// colour, and the face of the font that read the text when the writing knew it (borrowed from
// the engine that read the page, like the dictionary).
struct StyleRecord {
    SDF::Obj* font = nullptr;
    double size = 0;
    uint8_t color[3] = {0, 0, 0};
    const FontFace* face = nullptr;
};

// A stretch of text units of one style: the units after the previous run's last offset up to
// and including `last`.
struct StyleRun {
    uint64_t last;
    const StyleRecord* style;
};

// The flat result of one page, which the extractor's views, text and XML forms read:
// - the page text as UTF-16 units: every word followed by one separator, a blank after a word
//   and a line feed after the last word of a line;
// - one block of doubles: value 0 the number of lines, then one record per line, each
//   followed by its word records (layouts below);
// - the table of styles in order of first use and the runs of styles over the text.
//
// Line record: 0 word count n (simple line) or -n (-0.1 for none) when the line carries
// quadrilaterals; 1 record length in doubles, words included; 2 flow number; 3 paragraph
// number (0 outside a paragraph); 4 1.0 when the line ends in a hyphen after a letter;
// 5-8 box x1 y1 x2 y2; with quadrilaterals 9-16 the line's quadrilateral; then the words.
// Word record: 0 glyph count g; 1 offset of its first text unit; 2 its number of units;
// simple: 3-4 the left edge of the first and the right edge of the last glyph, then g
// pairs of glyph edges (5 + 2g values); with quadrilaterals: 3-6 the word's box, 7-14 its
// quadrilateral, then g quadrilaterals (15 + 8g values).
//
// The engine writes through Flatten, which lets each block emit itself through BeginLine,
// SetStyle, AddChar, EndWord and EndLine. Storage keeps its capacity from page to page.
//
// Lines come in page order, their glyphs left to right. EndLine puts a line that holds
// right-to-left letters into reading order (LineReadingOrder): its words, their units and the
// units' styles move, and each word record moves with its word, keeping its box and its
// glyphs' values in page order. Every other line stays as it was written, and so does every
// line of a page read in mirrored mode, whose lines stand in reading order already.
//
// Beside the text, three arrays can hold a value for every unit: the character index of its
// glyph (the page's character counter before the glyph's character; kBlankCode or
// kLineFeedCode for a separator), its quadrilateral (eight values; a separator repeats the
// unit before it) and the reserved value of its glyph (kGlyphReserved: no glyph carries
// another; kSeparatorReserved for a separator); a line put into reading order moves them with
// its units. No output form reads them, and they took nine times the memory of the text
// itself (72 bytes a unit, 400 MB on a page of a million words): they are written only when
// asked for (KeepUnitValues).
//
// A result reset without its layout keeps only the text and the word count (what plain text
// reads): boxes, line and word records, styles and the per-unit arrays are not written, so
// that the glyphs' boxes need not be worked out at all. The text is the same as with the
// layout.
class TextResultBuilder {
public:
    static constexpr uint32_t kBlankCode = 0xFFFFFFFF;
    static constexpr uint32_t kLineFeedCode = 0xFFFFFFFE;
    static constexpr uint32_t kGlyphReserved = 0;
    static constexpr uint32_t kSeparatorReserved = 0xFFFFFFFF;

    TextResultBuilder();
    TextResultBuilder(const TextResultBuilder&) = delete;
    TextResultBuilder& operator=(const TextResultBuilder&) = delete;

    // Empties the result for a new page with the complemented processing flags; with
    // `keep_layout` false the result keeps only the text and the word count.
    void Reset(int32_t inverted_flags, bool keep_layout = true);
    // Whether results with the layout write the per-unit arrays from the next Reset on; off
    // until asked.
    void KeepUnitValues(bool keep) { m_unit_values_asked = keep; }
    // Writes the flows in order, each block as one line, or as its lines for a paragraph.
    void Flatten(FlowChain& flows, const EmitContext& context);

    // Opens a line record; `simple` lines keep two values per glyph, others quadrilaterals.
    void BeginLine(const Box& box, const Common::Quad& quad, bool simple);
    // Closes the open word (as the line's last) and the line record.
    void EndLine();
    // Closes the open word with its separator; without an open word, turns the last
    // separator into a line feed when `last_in_line`.
    void EndWord(bool last_in_line);
    // The style of the glyphs added from now on; `font` is borrowed.
    void SetStyle(SDF::Obj* font, double size, const uint8_t color[3]);
    // Adds one glyph of the current style to the open word (opening one when none is),
    // expanding ligatures and breaking at punctuation as the flags say. Each unit it gives
    // records `char_index`, `quad` and `reserved`. Without the layout only the unit is read.
    void AddChar(char16_t unit, uint32_t char_index, const Box& box, const Common::Quad& quad,
                 uint32_t reserved);
    // Notes that the next glyph added is a combining mark drawn after the right-to-left
    // letter it stands on, which it follows in page order (see LineReadingOrder::Order).
    void NoteMarkAfterItsLetter() {
        m_marks_after_letters.push_back(static_cast<uint32_t>(m_text.size() - m_line_text_start));
    }
    // AddChar of a glyph with a style of its own.
    void AddChar(char16_t unit, uint32_t char_index, const Box& box, const Common::Quad& quad,
                 SDF::Obj* font, double size, const uint8_t color[3], uint32_t reserved) {
        SetStyle(font, size, color);
        AddChar(unit, char_index, box, quad, reserved);
    }

    // Paragraphs emit their lines themselves and number them.
    void BeginParagraph() {
        ++m_para_num;
        m_in_para = true;
    }
    void EndParagraph() { m_in_para = false; }

    int32_t GetFlags() const { return m_flags; }
    bool KeepsLayout() const { return m_keep_layout; }
    bool KeepsUnitValues() const { return m_keep_units; }
    int32_t GetWordCount() const { return m_word_count; }
    const Common::ReallocArray<double>& GetLines() const { return m_lines; }
    // Valid until the result changes.
    std::u16string_view GetText() const { return {m_text.data(), m_text.size()}; }
    const std::vector<StyleRun>& GetStyleRuns() const { return m_style_runs; }
    const std::vector<std::unique_ptr<StyleRecord>>& GetStyles() const { return m_styles; }
    // The per-unit arrays (empty without the layout, or when not asked for); valid until the
    // result changes.
    const std::vector<uint32_t>& GetUnitCodes() const { return m_unit_codes; }
    const std::vector<double>& GetUnitQuads() const { return m_unit_quads; }
    const std::vector<uint32_t>& GetUnitReserved() const { return m_unit_reserved; }

private:
    void AppendUnit(char16_t unit, uint32_t code, const Common::Quad& quad, uint32_t reserved);
    // The per-unit values of a separator just appended to the text.
    void AppendSeparatorValues(uint32_t code);
    // Puts the line just closed into reading order when it holds right-to-left letters.
    void OrderLine();
    void OrderLineStyles();
    void OrderLineWords();
    void OrderLineUnits();
    // The open word's record, from its glyphs' edges or quadrilaterals.
    void WriteWordRecord();
    void AddStyle(SDF::Obj* font, double size, const uint8_t color[3]);
    const StyleRecord* FindStyle(SDF::Obj* font, double size, const uint8_t color[3]) const;

    struct StyleKey {
        const SDF::Obj* font;
        uint32_t color;
        int64_t size_bucket;
        bool operator==(const StyleKey&) const = default;
    };
    struct StyleKeyHash {
        size_t operator()(const StyleKey& k) const;
    };

    bool m_simple_line = true;
    uint64_t m_line_start = 0;
    int32_t m_para_num = 0;
    int32_t m_flow_num = 0;
    bool m_in_para = false;
    // Grown in place: on a page of a million words it holds a hundred megabytes.
    Common::ReallocArray<double> m_lines;
    std::vector<double> m_word_buf;
    int32_t m_word_count = 0;
    uint64_t m_word_start = 0;
    bool m_no_word_open = true;
    int32_t m_flags = -1;
    bool m_keep_layout = true;
    // The per-unit arrays are asked for (KeepUnitValues), and written (with the layout).
    bool m_unit_values_asked = false;
    bool m_keep_units = false;
    // The flows being written were read in mirrored mode: their lines are in reading order.
    bool m_mirror = false;
    // The faces of the fonts of the flows being written (borrowed from their engine).
    const FontFaces* mp_faces = nullptr;
    // The style of SetStyle, taken into the style runs with the next unit.
    StyleRecord m_style;
    bool m_style_pending = false;
    // A vector, so that adding a unit costs no call.
    std::vector<char16_t> m_text;
    std::vector<uint32_t> m_unit_codes;
    std::vector<double> m_unit_quads;
    std::vector<uint32_t> m_unit_reserved;
    std::vector<std::unique_ptr<StyleRecord>> m_styles;
    std::vector<StyleRun> m_style_runs;
    // Styles by font, colour and size in steps of 0.01, so that a page of many styles finds
    // an earlier one without searching the table (values are positions in the table).
    std::unordered_map<StyleKey, std::vector<uint32_t>, StyleKeyHash> m_style_index;
    // The open line: where its text starts, its words' units relative to that start and,
    // with the layout, where their records start in the lines block.
    uint64_t m_line_text_start = 0;
    std::vector<LineWordSpan> m_line_words;
    // The line's units noted by NoteMarkAfterItsLetter, as positions in the line.
    std::vector<uint32_t> m_marks_after_letters;
    std::vector<size_t> m_line_word_records;
    LineReadingOrder m_reading_order;
    // Scratch of OrderLine.
    std::vector<const StyleRecord*> m_unit_styles;
    std::vector<double> m_record_scratch;
    std::vector<uint32_t> m_code_scratch, m_reserved_scratch;
    std::vector<double> m_quad_scratch;
};

// True for the punctuation that breaks words when the extractor is asked to.
bool IsPunctuation(char16_t unit);
// True for the hyphens that may end a line: U+002D, U+00AD, U+2010, U+2011 and U+FF0D.
bool IsHyphen(char16_t unit);

} // namespace plx::PDF
