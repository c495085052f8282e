/*
 * Turns the flows of a page into one UTF-16 text and, when layout is kept, a flat array of doubles
 * with a record per line and word, plus runs that tie stretches of text to shared style records.
 * Flatten walks the blocks; between BeginLine and EndLine, glyphs enter through SetStyle and
 * AddChar, and EndWord closes each word with a separator. The text, the optional unit values and
 * the style runs advance in step, so code that adds a unit must extend them all. EndLine then
 * rearranges a line holding right-to-left text in place and completes its record. Reset must come
 * before a new page, since Flatten only appends.
 */
#include "PDF/Text/TextResultBuilder.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "Common/Ligature.h"
#include "PDF/Text/EmitContext.h"
#include "PDF/Text/TLine.h"
#include "PDF/Text/ProcessingFlags.h"
#include "PDF/Text/Rules/Thresholds.h"

namespace plx::PDF {

namespace {

constexpr size_t kTextReserve = 20000;
// Room for eight quadrilateral values for each of kTextReserve units: 20000 * 8 = 160000. The line
// records start with the same room.
constexpr size_t kLinesReserve = 160000;
constexpr size_t kWordReserve = 256;
constexpr size_t kQuadValues = 8;

bool IsLigature(char16_t unit) { return unit >= 0xFB00 && unit <= 0xFB17; }

// Fonts match by object identity, sizes within a tolerance. A run keeps the size its record was
// made with, and later sizes are compared with that one, not with the size of the unit before.
bool SameStyle(const StyleRecord& s, const SDF::Obj* font, double size, const uint8_t color[3]) {
    return s.font == font && std::fabs(s.size - size) < Styles::kSizeSlackPoints &&
           s.color[0] == color[0] && s.color[1] == color[1] && s.color[2] == color[2];
}

// Red takes the high byte of the three: (255, 128, 0) gives 0xFF8000.
uint32_t PackColor(const uint8_t color[3]) {
    return uint32_t(color[0]) << 16 | uint32_t(color[1]) << 8 | color[2];
}

// Sizes within the tolerance of each other fall into the same or neighbouring buckets.
// Sizes too large or not finite share one bucket; they are compared exactly all the same.
int64_t SizeBucket(double size) {
    // Matching sizes differ by less than 1 once scaled, so their floors differ by at most 1: 4.9
    // and 5.2 match, yet land in buckets 4 and 5. That is why FindStyle also probes the
    // neighbours.
    const double scaled = size / Styles::kSizeSlackPoints;
    // The negated test catches NaN too, for which every comparison is false. The limit keeps the
    // cast to an integer within range.
    if (!(std::fabs(scaled) < 1e15)) return INT64_MIN;
    return static_cast<int64_t>(std::floor(scaled));
}

} // namespace

bool IsHyphen(char16_t u) {
    return u == 0x2D || u == 0xAD || u == 0x2010 || u == 0x2011 || u == 0xFF0D;
}

// Holds every unit that IsHyphen accepts, so where punctuation breaks words a hyphen becomes a
// word of its own.
bool IsPunctuation(char16_t u) {
    return (u >= 0x21 && u <= 0x2F) || (u >= 0x3A && u <= 0x40) || (u >= 0x5B && u <= 0x60) ||
           (u >= 0x7B && u <= 0x7E) || u == 0xAD || (u >= 0x66A && u <= 0x66D) ||
           (u >= 0x2010 && u <= 0x2027) || (u >= 0x2030 && u <= 0x204D) ||
           (u >= 0x2190 && u <= 0x23FF) || (u >= 0x3099 && u <= 0x309C) ||
           (u >= 0xFF01 && u <= 0xFF0F) || (u >= 0xFF1A && u <= 0xFF20) || u == 0xFF40 ||
           (u >= 0xFF5B && u <= 0xFF5E);
}

// The key carries the size's bucket, not the size, so a matching size may sit under another key;
// equal keys alone do not prove equal styles either, and SameStyle decides.
size_t TextResultBuilder::StyleKeyHash::operator()(const StyleKey& k) const {
    return std::hash<const void*>()(k.font) ^ (size_t(k.color) * 0x9E3779B97F4A7C15ull) ^
           std::hash<int64_t>()(k.size_bucket) * 31;
}

// Slot 0 of m_lines counts the finished lines, so it exists even before the first Reset.
TextResultBuilder::TextResultBuilder() { m_lines.push_back(0); }

void TextResultBuilder::Reset(int32_t inverted_flags, bool keep_layout) {
    m_flags = inverted_flags;
    m_keep_layout = keep_layout;
    // Unit values run parallel to m_text and are kept only along with the layout. The choice is
    // made here, while all arrays are empty, because switching in mid-page would leave them
    // shorter than the text.
    m_keep_units = keep_layout && m_unit_values_asked;
    m_mirror = false;
    m_style_pending = false;
    m_word_count = 0;
    m_text.clear();
    m_text.reserve(kTextReserve);
    m_unit_codes.clear();
    m_unit_quads.clear();
    m_unit_reserved.clear();
    if (m_keep_units) {
        m_unit_codes.reserve(kTextReserve);
        m_unit_quads.reserve(kLinesReserve);
        m_unit_reserved.reserve(kTextReserve);
    }
    m_lines.clear();
    m_lines.reserve(kLinesReserve);
    m_lines.push_back(0);
    m_word_buf.clear();
    m_word_buf.reserve(kWordReserve);
    m_word_start = 0;
    m_no_word_open = true;
    m_in_para = false;
    m_para_num = 0;
    m_flow_num = 0;
    // The runs point to records owned by m_styles and the index holds positions in it, so the
    // three are cleared together.
    m_styles.clear();
    m_style_runs.clear();
    m_style_index.clear();
    m_line_text_start = 0;
    m_line_words.clear();
    m_line_word_records.clear();
}

void TextResultBuilder::Flatten(FlowChain& flows, const EmitContext& context) {
    m_mirror = context.mirror;
    mp_faces = context.faces;
    for (TextFlow& flow : flows) {
        // Raised before use, so flows are numbered from 1.
        ++m_flow_num;
        for (auto& block : flow.blocks) {
            switch (block->GetKind()) {
            case Block::e_run: {
                const Common::Quad quad = static_cast<const TRun&>(*block).GetQuad();
                BeginLine(QuadBBox(quad), quad, block->upright);
                block->Emit(*this, context);
                EndLine();
                break;
            }
            case Block::e_line: {
                const TLine& line = static_cast<TLine&>(*block);
                // A line without runs gets no record at all; the test must also come before
                // runs.front() is read below.
                if (line.runs.empty()) break;
                const Box bounds = QuadBBox(line.quad);
                BeginLine(bounds, line.quad,
                          IsAxisAlignedQuad(bounds, line.quad) && !line.runs.front()->drop_cap);
                block->Emit(*this, context);
                EndLine();
                break;
            }
            case Block::e_para: block->Emit(*this, context); break;
            }
        }
    }
}

// Opens a line record. The header is word count, length, flow, paragraph (0 outside one), hyphen
// flag and box, 9 values in all; a line that is not simple adds its quadrilateral and has 17. The
// lists cleared first are needed for reading order even when no layout is kept.
void TextResultBuilder::BeginLine(const Box& box, const Common::Quad& quad, bool simple) {
    m_line_text_start = m_text.size();
    m_line_words.clear();
    m_marks_after_letters.clear();
    m_line_word_records.clear();
    if (!m_keep_layout) return;
    m_simple_line = simple;
    m_line_start = m_lines.size();
    // A placeholder: the count of words so far, from which EndLine works out the line's own. The
    // next slot likewise holds the line's start until EndLine replaces it with the length.
    m_lines.push_back(m_word_count);
    m_lines.push_back(static_cast<double>(m_line_start));
    m_lines.push_back(m_flow_num);
    m_lines.push_back(m_in_para ? m_para_num : 0);
    m_lines.push_back(0);
    m_lines.append({box.x1, box.y1, box.x2, box.y2});
    if (!simple) m_lines.append(quad.data(), quad.data() + quad.size());
}

void TextResultBuilder::SetStyle(SDF::Obj* font, double size, const uint8_t color[3]) {
    m_style.font = font;
    m_style.size = size;
    std::copy(color, color + 3, m_style.color);
    // The style is only noted here and looked up when a unit arrives, so a style that no unit uses
    // leaves neither a record nor a run.
    m_style_pending = m_keep_layout;
}

inline void TextResultBuilder::AppendUnit(char16_t unit, uint32_t code, const Common::Quad& quad,
                                          uint32_t reserved) {
    // The unit goes in first, because AddStyle takes the last position of m_text as the one to
    // style.
    m_text.push_back(unit);
    if (!m_keep_layout) return;
    if (m_keep_units) {
        m_unit_codes.push_back(code);
        m_unit_quads.insert(m_unit_quads.end(), quad.begin(), quad.end());
        m_unit_reserved.push_back(reserved);
    }
    if (m_style_pending) {
        AddStyle(m_style.font, m_style.size, m_style.color);
        // Every later unit of the style extends the run just found or started. Sizes match
        // within a tolerance, which a size that is not finite never meets, not even with
        // itself: each of its units looks for its style again, and gets a record of its own.
        m_style_pending = !std::isfinite(m_style.size);
    } else if (!m_style_runs.empty()) {
        ++m_style_runs.back().last;
    }
}

void TextResultBuilder::AppendSeparatorValues(uint32_t code) {
    m_unit_codes.push_back(code);
    m_unit_reserved.push_back(kSeparatorReserved);
    // A copy of the quadrilateral before it, which is the last unit of a word.
    const size_t n = m_unit_quads.size();
    // The resize may move the storage, so the source is addressed again by index afterwards. With
    // nothing before it, the separator keeps eight zeros.
    m_unit_quads.resize(n + kQuadValues);
    if (n >= kQuadValues)
        std::copy_n(m_unit_quads.data() + n - kQuadValues, kQuadValues, m_unit_quads.data() + n);
}

void TextResultBuilder::AddChar(char16_t unit, uint32_t char_index, const Box& box,
                                const Common::Quad& quad, uint32_t reserved) {
    const bool punct_break =
        Given(m_flags, e_punct_break) && IsPunctuation(unit);
    // Must run before the word is marked open: with no word open it does nothing, whereas
    // otherwise it would close a word without glyphs. With the second call below, "a-b" becomes
    // the words "a", "-" and "b".
    if (punct_break) EndWord(false);
    m_no_word_open = false;
    if (m_keep_layout) {
        // A simple line needs only the glyph's horizontal extent, as the line's box gives the
        // vertical one; other lines keep the whole quadrilateral.
        if (m_simple_line) {
            m_word_buf.push_back(box.x1);
            m_word_buf.push_back(box.x2);
        } else {
            m_word_buf.insert(m_word_buf.end(), quad.begin(), quad.end());
        }
    }
    if (!Given(m_flags, e_no_ligatures) && IsLigature(unit)) {
        const char16_t* units = &unit;
        // The glyph has added one box above, but each unit of its expansion gets the same index
        // and quadrilateral. Glyph and unit counts of a word can therefore differ.
        const int count = Common::ExpandLigature(&unit, &units, unit - 0xFB00);
        for (int i = 0; i < count; ++i) AppendUnit(units[i], char_index, quad, reserved);
    } else {
        AppendUnit(unit, char_index, quad, reserved);
    }
    if (punct_break) EndWord(false);
}

void TextResultBuilder::EndWord(bool last_in_line) {
    if (m_no_word_open) {
        // The last unit is the separator after the last word.
        if (last_in_line && !m_text.empty()) {
            // The last word was already closed with a blank, which now becomes the line feed: "ab
            // cd " ends as "ab cd" and a line feed, with no unit added.
            m_text.back() = u'\n';
            if (m_keep_units) m_unit_codes.back() = kLineFeedCode;
        }
        return;
    }
    if (m_keep_layout) {
        // The record is written before the separator is added, so that its unit count covers the
        // word alone. Its position is remembered for OrderLineWords.
        m_line_word_records.push_back(m_lines.size());
        WriteWordRecord();
    }
    // Offsets from the start of the line, without the separator, as the reading order works on the
    // line's text alone.
    m_line_words.push_back({static_cast<uint32_t>(m_word_start - m_line_text_start),
                            static_cast<uint32_t>(m_text.size() - m_line_text_start)});
    m_text.push_back(last_in_line ? u'\n' : u' ');
    if (m_keep_units) AppendSeparatorValues(last_in_line ? kLineFeedCode : kBlankCode);
    // The separator takes the style of the word's end.
    if (!m_style_runs.empty()) ++m_style_runs.back().last;
    m_no_word_open = true;
    ++m_word_count;
    m_word_start = m_text.size();
}

// Writes glyph count, text start, unit count and extent, then the buffered glyph boxes. A word of
// 3 glyphs takes 5 + 3 * 2 = 11 values on a simple line and 15 + 3 * 8 = 39 on another. At least
// one glyph must be buffered; AddChar adds its box whenever it opens a word.
void TextResultBuilder::WriteWordRecord() {
    const double units = static_cast<double>(m_text.size() - m_word_start);
    if (m_simple_line) {
        const size_t glyphs = m_word_buf.size() / 2;
        // The extent runs from the first glyph's left value to the last one's right, in the order
        // they were added; it is not a minimum and maximum.
        m_lines.append(
            {double(glyphs), double(m_word_start), units, m_word_buf.front(), m_word_buf.back()});
    } else {
        const size_t glyphs = m_word_buf.size() / 8;
        Common::Quad quad;
        std::copy(m_word_buf.begin(), m_word_buf.begin() + 8, quad.begin());
        // The first glyph starts the union and the other glyphs - 1 are added, none for a word of
        // one glyph.
        Common::UnionQuads(quad.data(), m_word_buf.data() + 8, glyphs - 1);
        const Box bounds = QuadBBox(quad);
        m_lines.append({double(glyphs), double(m_word_start), units, bounds.x1, bounds.y1,
                        bounds.x2, bounds.y2});
        m_lines.append(quad.data(), quad.data() + quad.size());
    }
    m_lines.append(m_word_buf.data(), m_word_buf.data() + m_word_buf.size());
    m_word_buf.clear();
}

// The order matters: EndWord supplies the line feed that OrderLine counts on, and the length and
// hyphen flag are taken from the finished line.
void TextResultBuilder::EndLine() {
    EndWord(true);
    if (!m_mirror) OrderLine();
    if (!m_keep_layout) return;
    const double words = m_word_count - m_lines[m_line_start];
    // The sign tells the two layouts apart: 3 words give 3 on a simple line and -3 on one with
    // quadrilaterals. A negated zero would not compare as negative, so an empty line of the second
    // kind gets -0.1.
    m_lines[m_line_start] = m_simple_line ? words : (words == 0 ? -0.1 : -words);
    m_lines[m_line_start + 1] = static_cast<double>(m_lines.size() - m_line_start);
    const size_t n = m_text.size();
    // The last unit is the line feed, so n - 2 is the line's last character. The unit before it
    // must belong to the same word: "well-" sets the flag, a hyphen standing alone does not. The
    // length tested is that of the whole text.
    if (n > 3 && IsHyphen(m_text[n - 2]) && m_text[n - 3] != u' ' && m_text[n - 3] != u'\n')
        m_lines[m_line_start + 4] = 1.0;
    m_lines[0] += 1;
}

void TextResultBuilder::OrderLine() {
    if (m_line_words.empty()) return;
    // The line's text up to its line feed, which stays last.
    const std::u16string_view line(m_text.data() + m_line_text_start,
                                   m_text.size() - 1 - m_line_text_start);
    // Lines without right-to-left text leave here unchanged, as do those for which Order returns
    // false.
    if (!LineReadingOrder::HoldsRightToLeft(line) ||
        !m_reading_order.Order(line, m_line_words, m_marks_after_letters))
        return;
    if (m_keep_layout) {
        OrderLineStyles();
        OrderLineWords();
        if (m_keep_units) OrderLineUnits();
    }
    const std::vector<uint32_t>& order = m_reading_order.GetWordOrder();
    const char16_t* units = m_reading_order.GetUnits().data();
    char16_t* out = m_text.data() + m_line_text_start;
    // Words change places but keep their lengths, so the line fills the same stretch: "ab cde"
    // with word order 1, 0 becomes "cde ab". No blank follows the last word, where the line feed
    // already stands.
    for (size_t t = 0; t < order.size(); ++t) {
        const LineWordSpan& word = m_line_words[order[t]];
        out = std::copy(units, units + (word.end - word.begin), out);
        units += word.end - word.begin;
        if (t + 1 < order.size()) *out++ = u' ';
    }
}

// Spreads the line's runs out to one style per unit, removes them, and builds new runs in reading
// order. A run stores only its last unit and begins after the run before it. With runs ending at 4
// and 9 and a line from 3 to 9, the second run is dropped and the first cut back to end at 2
// before the units are put back.
void TextResultBuilder::OrderLineStyles() {
    if (m_style_runs.empty()) return;
    const uint64_t start = m_line_text_start, feed = m_text.size() - 1;
    // The style of every unit of the line, its line feed's included.
    m_unit_styles.resize(feed + 1 - start);
    size_t r = m_style_runs.size() - 1;
    for (uint64_t p = feed + 1; p-- > start;) {
        while (r > 0 && m_style_runs[r - 1].last >= p) --r;
        m_unit_styles[p - start] = m_style_runs[r].style;
    }
    // The runs of the line go; one that reaches into it from before ends before it.
    const auto run_begin = [this] {
        const size_t n = m_style_runs.size();
        return n < 2 ? uint64_t(0) : m_style_runs[n - 2].last + 1;
    };
    while (!m_style_runs.empty() && run_begin() >= start) m_style_runs.pop_back();
    // start is above 0 here: for a line at the very start of the text, the loop above has removed
    // every run, so the subtraction cannot wrap.
    if (!m_style_runs.empty() && m_style_runs.back().last >= start)
        m_style_runs.back().last = start - 1;

    uint64_t at = start;
    const StyleRecord* style = nullptr;
    const auto put = [&](const StyleRecord* s) {
        if (!m_style_runs.empty() && m_style_runs.back().style == s)
            ++m_style_runs.back().last;
        else
            m_style_runs.push_back({at, s});
        ++at;
        style = s;
    };
    // Sources are listed in the new order and count from the start of the line, as m_unit_styles
    // does; j runs on across words, since separators have no source.
    const std::vector<uint32_t>& sources = m_reading_order.GetSources();
    size_t j = 0;
    for (uint32_t w : m_reading_order.GetWordOrder()) {
        for (uint32_t u = m_line_words[w].begin; u < m_line_words[w].end; ++u)
            put(m_unit_styles[sources[j++]]);
        put(style); // a separator takes the style of the word's end
    }
    // The next unit looks its style up again: the last run may now be another one.
    m_style_pending = true;
}

// Moves whole word records into reading order. Their lengths differ, so they are copied aside
// first and written back one after another; the total stays the same. Glyph boxes inside a record
// keep the order in which they were added.
void TextResultBuilder::OrderLineWords() {
    const size_t first = m_line_word_records.front();
    m_record_scratch.assign(m_lines.begin() + static_cast<std::ptrdiff_t>(first), m_lines.end());
    size_t out = first;
    uint64_t text_at = m_line_text_start;
    for (uint32_t w : m_reading_order.GetWordOrder()) {
        const size_t from = m_line_word_records[w] - first;
        const size_t to = w + 1 < m_line_word_records.size() ? m_line_word_records[w + 1] - first
                                                             : m_record_scratch.size();
        std::copy(m_record_scratch.begin() + static_cast<std::ptrdiff_t>(from),
                  m_record_scratch.begin() + static_cast<std::ptrdiff_t>(to),
                  m_lines.begin() + static_cast<std::ptrdiff_t>(out));
        // The text start is the one value that changes. Words of 2 and 3 units in a line at 10,
        // set in the order 1, 0, start at 10 and 10 + 3 + 1 = 14, the 1 being the separator.
        m_lines[out + 1] = static_cast<double>(text_at);
        text_at += m_line_words[w].end - m_line_words[w].begin + 1;
        out += to - from;
    }
}

void TextResultBuilder::OrderLineUnits() {
    const size_t start = m_line_text_start, feed = m_text.size() - 1;
    const auto at = [](auto& values, size_t i) { return values.begin() + std::ptrdiff_t(i); };
    // Copied aside because units are overwritten in place. The line feed is left out: its code and
    // reserved value stay where they are, and only its quadrilateral is renewed.
    m_code_scratch.assign(at(m_unit_codes, start), at(m_unit_codes, feed));
    m_reserved_scratch.assign(at(m_unit_reserved, start), at(m_unit_reserved, feed));
    m_quad_scratch.assign(at(m_unit_quads, start * kQuadValues),
                          at(m_unit_quads, feed * kQuadValues));
    // Each unit takes the values of the unit it was taken from; the separator after a word,
    // a blank or the line feed at the end, repeats the unit before it, as EndWord writes it.
    const std::vector<uint32_t>& sources = m_reading_order.GetSources();
    const std::vector<uint32_t>& order = m_reading_order.GetWordOrder();
    double* quads = m_unit_quads.data();
    size_t out = start, j = 0;
    for (size_t t = 0; t < order.size(); ++t) {
        const LineWordSpan& word = m_line_words[order[t]];
        for (uint32_t u = word.begin; u < word.end; ++u, ++out) {
            const uint32_t from = sources[j++];
            m_unit_codes[out] = m_code_scratch[from];
            m_unit_reserved[out] = m_reserved_scratch[from];
            std::copy_n(m_quad_scratch.data() + from * kQuadValues, kQuadValues,
                        quads + out * kQuadValues);
        }
        std::copy_n(quads + (out - 1) * kQuadValues, kQuadValues, quads + out * kQuadValues);
        // The last word ends right before the line feed, which must not be overwritten with a
        // blank's values.
        if (out == feed) break;
        m_unit_codes[out] = kBlankCode;
        m_unit_reserved[out] = kSeparatorReserved;
        ++out;
    }
}

const StyleRecord* TextResultBuilder::FindStyle(SDF::Obj* font, double size,
                                                const uint8_t color[3]) const {
    const int64_t bucket = SizeBucket(size);
    const StyleRecord* found = nullptr;
    uint32_t found_at = 0;
    for (int64_t step : {-1, 0, 1}) {
        // The bucket of sizes too large has no neighbours.
        if (bucket == INT64_MIN && step != 0) continue;
        const auto it = m_style_index.find({font, PackColor(color), bucket + step});
        if (it == m_style_index.end()) continue;
        // The index only narrows the search; each candidate is still compared exactly, as a bucket
        // also holds sizes that differ by more than the tolerance allows from a neighbour's.
        for (uint32_t at : it->second) {
            const StyleRecord* s = m_styles[at].get();
            // The latest matching record of the table wins.
            if (SameStyle(*s, font, size, color) && (!found || at > found_at)) {
                found = s;
                found_at = at;
            }
        }
    }
    return found;
}

void TextResultBuilder::AddStyle(SDF::Obj* font, double size, const uint8_t color[3]) {
    const uint64_t last = m_text.size() - 1;
    if (!m_style_runs.empty() && SameStyle(*m_style_runs.back().style, font, size, color)) {
        ++m_style_runs.back().last;
        return;
    }
    // Records are made only together with a run, so without runs there is nothing to find.
    const StyleRecord* style = m_style_runs.empty() ? nullptr : FindStyle(font, size, color);
    if (!style) {
        auto record = std::make_unique<StyleRecord>();
        record->font = font;
        record->size = size;
        if (mp_faces) {
            // The record keeps a pointer into the map of faces, so the map's entry must outlive
            // it. A font that is not in the map leaves the face as the record was created.
            const auto face = mp_faces->find(font);
            if (face != mp_faces->end()) record->face = &face->second;
        }
        std::copy(color, color + 3, record->color);
        style = record.get();
        // The position is taken before the record is appended, so it is the record's own. Records
        // are held by pointer, and the runs' pointers stay valid as the table grows.
        m_style_index[{font, PackColor(color), SizeBucket(size)}].push_back(
            static_cast<uint32_t>(m_styles.size()));
        m_styles.push_back(std::move(record));
    }
    // The new run covers just the unit added last; AppendUnit and EndWord move its end on from
    // there.
    m_style_runs.push_back({last, style});
}

} // namespace plx::PDF
