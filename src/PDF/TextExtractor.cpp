#include "PDF/TextExtractor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Common/Exception.h"
#include "Common/FormatNumber.h"
#include "Common/XMLEscape.h"
#include "PDF/Page.h"
#include "PDF/Text/FontNameTrim.h"
#include "PDF/Text/TextExtractorImpl.h"
#include "PDF/Text/TextResultBuilder.h"

namespace plx::PDF {

namespace {

// Glyph values and record sizes of the two line forms.
constexpr int kSimpleLineHeader = 9;
constexpr int kQuadLineHeader = 17;
constexpr int kSimpleWordHeader = 5;
constexpr int kQuadWordHeader = 15;

// Counts styles and gives the most frequent; among equal counts the one counted first.
class StyleTally {
public:
    void Add(const StyleRecord* style, uint64_t count) {
        for (auto& entry : m_entries) {
            if (entry.first == style) {
                entry.second += count;
                return;
            }
        }
        m_entries.emplace_back(style, count);
    }
    const StyleRecord* GetWinner() const {
        const StyleRecord* best = nullptr;
        uint64_t best_count = 0;
        for (const auto& [style, count] : m_entries) {
            if (count > best_count) {
                best = style;
                best_count = count;
            }
        }
        return best;
    }

private:
    std::vector<std::pair<const StyleRecord*, uint64_t>> m_entries;
};

// The length in doubles of a word record of `glyphs` glyphs.
size_t WordRecordLength(bool simple_line, size_t glyphs) {
    return simple_line ? kSimpleWordHeader + 2 * glyphs : kQuadWordHeader + 8 * glyphs;
}

// The centre of glyph `at` of the word record `word`: on a simple line between the glyph's
// edges and the line's bottom and top, else the mean of its quadrilateral's corners.
void GlyphCentre(const double* line, const double* word, size_t at, double& x, double& y) {
    if (line[0] >= 0) {
        const double* edges = word + kSimpleWordHeader + 2 * at;
        x = (edges[0] + edges[1]) / 2;
        y = (line[6] + line[8]) / 2;
        return;
    }
    const double* quad = word + kQuadWordHeader + 8 * at;
    x = (quad[0] + quad[2] + quad[4] + quad[6]) * 0.25;
    y = (quad[1] + quad[3] + quad[5] + quad[7]) * 0.25;
}

// Centres closer than this on both axes give a line no direction.
constexpr double kDirectionSlack = 0.01;
constexpr double kDegreesPerRadian = 57.295779513097;

// A unit that spaces text: the ASCII blank and line controls, and the white space beyond.
// Other C0 controls are no white space here: a glyph that a font maps to one (a quote
// without a glyph name) is text the page shows, and the blank before it stays. Nor are the
// zero-width joiner and non-joiner, which join or part letters inside a word.
[[gnu::always_inline]] inline bool IsBlank(char16_t unit) {
    // The blank and the controls from tab to carriage return, as bits of a mask.
    if (unit <= 0x20) return (uint64_t{0x100003E00} >> unit) & 1;
    return unit >= 0xA0 && IsWhiteSpaceCode(unit) && unit != 0x200C && unit != 0x200D;
}

// A hyphen that ends a line splits a word only after a letter or a mark. After a digit it is
// part of what is written: a range ("252-" / "257"), a number ("1097-" / "0258"), a form's
// "-0-"; dropping it would join the two into a number that is on no page. After a hyphen it
// ends a rule or a dash drawn with hyphens ("--- a ---" heading the a's of a word list).
bool SplitsWordAfter(char16_t unit) {
    return !IsBlank(unit) && !(unit >= u'0' && unit <= u'9') && !IsHyphen(unit);
}

} // namespace

TextExtractor::TextExtractor() : mp_result(std::make_unique<TextResultBuilder>()) {}

TextExtractor::~TextExtractor() = default;

void TextExtractor::Begin(const Page& page, const Rect* clip, int32_t flags) {
    m_flags = ~flags;
    // The last page's flows go before the engine takes their storage back.
    m_flows.clear();
    m_written = Written::e_all;
    // Empty until written: the layout's arrays are reserved when a form asks for them.
    mp_result->Reset(m_flags, false);
    SDF::Obj* page_dict = page.GetSDFObj();
    if (!IMPL_PLX_PageIsValid(page_dict)) {
        mp_page = nullptr;
        return;
    }
    mp_page = page_dict;
    if (!mp_engine) mp_engine = std::make_unique<TextExtractorImpl>();
    mp_engine->SetMirror(m_mirror);
    m_flows = mp_engine->ProcessPage(page_dict, clip, static_cast<uint32_t>(m_flags));
    if (m_mirror) {
        m_mirror_matrix = mp_engine->GetMirrorMatrix();
        m_inverse_mirror = mp_engine->GetInverseMirrorMatrix();
    }
    if (!m_flows.empty()) m_written = Written::e_nothing;
}

const std::vector<ContentNote>& TextExtractor::GetNotes() const {
    static const std::vector<ContentNote> kNone;
    return mp_engine && mp_page ? mp_engine->GetNotes() : kNone;
}

void TextExtractor::Write(bool layout) const {
    const Written wanted = layout ? Written::e_all : Written::e_text;
    if (m_written >= wanted) return;
    mp_result->Reset(m_flags, layout);
    mp_engine->WriteFlows(m_flows, *mp_result);
    m_written = wanted;
    if (layout) m_flows.clear();
}

int32_t TextExtractor::GetWordCount() const {
    Write(false);
    return mp_result->GetWordCount();
}

void TextExtractor::GetAsText(UString& out, bool dehyphenate) const {
    Write(false);
    out = UString();
    const std::u16string_view text = mp_result->GetText();
    if (text.empty()) return;
    if (!dehyphenate) {
        out.Assign(text.data(), static_cast<int32_t>(text.size()));
        return;
    }
    // Every unit gives at most one: the result is written in place and cut to its length.
    std::u16string result(text.size(), u'\0');
    char16_t* w = result.data();
    const size_t n = text.size();
    // A hyphen that ends the page's text splits no word: no line follows to join it to.
    size_t text_end = n;
    while (text_end > 0 && (IsBlank(text[text_end - 1]) || text[text_end - 1] == u'\n')) --text_end;
    bool joined = false;
    for (size_t i = 0; i < n; ++i) {
        const char16_t c = text[i];
        // Letters, digits and ASCII marks other than the hyphen, most of a page, stay as
        // they are.
        if (c > 0x20 && c < 0x7F && c != u'-') {
            *w++ = c;
            continue;
        }
        if (c == u'\n') {
            size_t j = i;
            while (j > 0 && IsBlank(text[j - 1])) --j;
            if (j == 0) continue; // nothing but white space before it
            const size_t last = j - 1;
            if (IsHyphen(text[last]) && last > 0 && last + 1 < text_end &&
                SplitsWordAfter(text[last - 1])) {
                joined = true;
                continue;
            }
            // A line without a blank went whole onto the earlier one: its own end ends that.
            *w++ = c;
            joined = false;
        } else if (IsBlank(c)) {
            if (i == 0 || IsBlank(text[i - 1]) || !joined) {
                // Of a run of white space only the last unit stays.
                if (i + 1 == n || !IsBlank(text[i + 1])) *w++ = c;
            } else {
                // The first blank after a joined word ends the earlier line there.
                *w++ = u'\n';
                joined = false;
            }
        } else if (IsHyphen(c)) {
            const bool at_line_end = i + 1 < n && text[i + 1] == u'\n';
            if (!(at_line_end && i > 0 && i + 1 < text_end && SplitsWordAfter(text[i - 1])))
                *w++ = c;
        } else {
            *w++ = c;
        }
    }
    result.resize(static_cast<size_t>(w - result.data()));
    out = UString(std::move(result));
}

TextExtractor::Line TextExtractor::GetFirstLine() const {
    Write(true);
    const auto& lines = mp_result->GetLines();
    if (lines.size() < 4 || mp_result->GetText().empty()) return Line();
    return Line(lines.data() + 1, mp_result->GetText().data(), static_cast<uint32_t>(lines[0]), 1,
                mp_result.get());
}

TextExtractor::Line::Line(const double* line, const char16_t* text, uint32_t count, uint32_t index,
                          const TextResultBuilder* owner)
    : mp_line(line), mp_text(text), m_count(count), m_index(index), mp_owner(owner) {
    const uint32_t words = GetNumWords();
    if (words == 0) return;
    const bool simple = line[0] >= 0;
    const double* first = line + (simple ? kSimpleLineHeader : kQuadLineHeader);
    const double* last = first;
    for (uint32_t i = 1; i < words; ++i)
        last += WordRecordLength(simple, static_cast<size_t>(last[0]));
    const auto last_glyphs = static_cast<size_t>(last[0]);
    if (first[0] < 1 || last_glyphs < 1) return;
    double x1, y1, x2, y2;
    GlyphCentre(line, first, 0, x1, y1);
    GlyphCentre(line, last, last_glyphs - 1, x2, y2);
    const double dx = x2 - x1, dy = y2 - y1;
    if (std::fabs(dx) < kDirectionSlack && std::fabs(dy) < kDirectionSlack) return;
    m_direction = std::atan2(dy, dx) * kDegreesPerRadian;
    if (m_direction < 0) m_direction += 360;
    // A tiny negative angle comes round to 360 itself.
    if (m_direction >= 360) m_direction = 0;
}

TextExtractor::Line TextExtractor::Line::GetNextLine() const {
    if (!mp_line || m_index >= m_count) return Line();
    return Line(mp_line + static_cast<size_t>(mp_line[1]), mp_text, m_count, m_index + 1, mp_owner);
}

uint32_t TextExtractor::Line::GetNumWords() const {
    return mp_line ? static_cast<uint32_t>(std::fabs(mp_line[0])) : 0;
}

TextExtractor::Word TextExtractor::Line::GetFirstWord() const {
    const uint32_t count = GetNumWords();
    if (count == 0) return Word();
    const int header = mp_line[0] >= 0 ? kSimpleLineHeader : kQuadLineHeader;
    return Word(mp_line, mp_line + header, mp_text, count, 1, mp_owner);
}

TextExtractor::Style TextExtractor::Line::GetStyle() const {
    StyleTally tally;
    bool any = false;
    for (Word w = GetFirstWord(); w.IsValid(); w = w.GetNextWord()) {
        tally.Add(w.GetStyle().GetRecord(), 1);
        any = true;
    }
    return any ? Style(tally.GetWinner()) : Style();
}

TextExtractor::Word TextExtractor::Word::GetNextWord() const {
    if (!mp_word || m_index >= m_count) return Word();
    const size_t length = WordRecordLength(IsSimpleLine(), static_cast<size_t>(mp_word[0]));
    return Word(mp_line, mp_word + length, mp_text, m_count, m_index + 1, mp_owner);
}

const char16_t* TextExtractor::Word::GetString() const {
    return mp_text + static_cast<size_t>(mp_word[1]);
}

int32_t TextExtractor::Word::GetStringLen() const {
    return static_cast<int32_t>(mp_word[2]);
}

Rect TextExtractor::Word::GetBBox() const {
    if (IsSimpleLine()) return Rect(mp_word[3], mp_line[6], mp_word[4], mp_line[8]);
    return Rect(mp_word[3], mp_word[4], mp_word[5], mp_word[6]);
}

TextExtractor::Style TextExtractor::Word::GetStyle() const {
    const int32_t length = GetStringLen();
    if (length < 1) return Style();
    const uint64_t first = static_cast<uint64_t>(mp_word[1]);
    const uint64_t end = first + static_cast<uint64_t>(length);
    const std::vector<StyleRun>& runs = mp_owner->GetStyleRuns();
    // Each unit takes the first run whose last offset is not below it; walk the runs that
    // cover the word and count the units each one holds.
    auto it = std::lower_bound(runs.begin(), runs.end(), first,
                               [](const StyleRun& r, uint64_t at) { return r.last < at; });
    StyleTally tally;
    uint64_t at = first;
    for (; at < end && it != runs.end(); ++it) {
        const uint64_t stop = std::min(end, it->last + 1);
        tally.Add(it->style, stop - at);
        at = stop;
    }
    if (at < end) tally.Add(nullptr, end - at);
    return Style(tally.GetWinner());
}

double TextExtractor::Style::GetFontSize() const {
    PLX_VERIFY_AS(mp_imp, "mp_imp", "Style is empty");
    return mp_imp->size;
}

std::array<uint8_t, 3> TextExtractor::Style::GetColor() const {
    PLX_VERIFY_AS(mp_imp, "mp_imp", "Style is empty");
    return {mp_imp->color[0], mp_imp->color[1], mp_imp->color[2]};
}

// The name and serif flag come from the font that read the text, a stand-in where the
// dictionary was refused: building the font again would refuse it again and lose the page.
UString TextExtractor::Style::GetFontName() const {
    PLX_VERIFY_AS(mp_imp, "mp_imp", "Style is empty");
    PLX_VERIFY_AS(mp_imp->face, "mp_impl", "Bad font");
    const std::string name = TrimFontName(mp_imp->face->name);
    return UString(name.data(), static_cast<int32_t>(name.size()), UString::e_ascii);
}

bool TextExtractor::Style::IsSerif() const {
    PLX_VERIFY_AS(mp_imp, "mp_imp", "Style is empty");
    PLX_VERIFY_AS(mp_imp->face, "mp_impl", "Bad font");
    return mp_imp->face->serif;
}

void TextExtractor::Style::WriteXMLAttribute(std::string& out) const {
    const std::array<uint8_t, 3> color = GetColor();
    out += " style=\"font-family:";
    out += Common::XMLEscapeUTF8(GetFontName());
    out += "; font-size:";
    Common::AppendDouble(out, GetFontSize());
    out += ";";
    char buf[64];
    out += IsSerif() ? " " : " sans-serif; ";
    std::snprintf(buf, sizeof buf, "color: #%02X%02X%02X;\"", color[0], color[1], color[2]);
    out += buf;
}

} // namespace plx::PDF
