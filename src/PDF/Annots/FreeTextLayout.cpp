/*
 * Breaks text into lines that fit a box and writes each line as a separately positioned run. The
 * constructor cuts the text once into words and once into characters; Write then fixes the box and
 * the direction, and LayOut fills lines from the words, turning to the characters if a word is too
 * wide. Fill serves both for trial and for output, so an automatic size is found by the same rules
 * that later place the text. The caller must have an open text object in the shared writer.
 */
#include "PDF/Annots/FreeTextLayout.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Common/AlmostEqual.h"
#include "PDF/Annots/FreeText.h"
#include "PDF/Element.h"
#include "PDF/ElementBuilder.h"
#include "PDF/ElementWriter.h"

namespace plx::PDF::Annots {

namespace {

constexpr char16_t kLineFeed = u'\n';
constexpr char16_t kReturn = u'\r';

// The sizes tried, largest first, when the size is automatic; the last is taken untried.
constexpr double kSizeLadder[] = {20, 18, 16, 14, 12, 11, 10, 9};
constexpr double kSmallestSize = 8;

// The angle of the text for each rotation code, as the lines have always been turned.
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kAngles[] = {0, -kHalfPi, -2 * kHalfPi, kHalfPi};

// The last two are the full-width comma and full stop, which give breaks in text that is written
// without blanks.
bool IsBreak(char16_t unit) {
    return IsWhiteSpaceCode(unit) || unit == u',' || unit == u'.' || unit == u'\xFF0C' ||
           unit == u'\xFF0E';
}

} // namespace

FreeTextLayout::FreeTextLayout(const UString& text, const Font& font, bool unicode,
                               ElementBuilder& builder, ElementWriter& writer)
    : m_text(text), m_font(font), m_unicode(unicode), m_builder(builder), m_writer(writer) {
    CutWords();
    CutCharacters();
}

// "Hi, you" gives "Hi, " and "you": the comma ends the word and takes the blank after it along. In
// "ab\r\ncd" the return stays inside the first token, "ab\r\n", and the line feed ends it. The
// tokens follow one another without gaps, so no unit of the text is lost.
void FreeTextLayout::CutWords() {
    const char16_t* u = m_text.CStr();
    const size_t n = m_text.GetLength();
    // A word runs up to and with the break character that ends it (and one white-space
    // unit after that, unless the break was a line feed); break characters between words
    // make tokens of their own, a line feed always ending one. Carriage returns belong to
    // the token they stand in and decide nothing.
    size_t start = 0;
    bool in_word = false;
    for (size_t i = 0; i < n; ++i) {
        const char16_t c = u[i];
        if (c == kReturn) continue;
        if (!IsBreak(c)) {
            // Break characters collected since the last token become a token here, before start
            // moves on to the new word.
            if (!in_word && i > start) m_words.push_back({start, i - start});
            if (!in_word) start = i;
            in_word = true;
            continue;
        }
        if (in_word) {
            if (c != kLineFeed && i + 1 < n && IsWhiteSpaceCode(u[i + 1])) ++i;
            m_words.push_back({start, i + 1 - start});
            start = i + 1;
            in_word = false;
        } else if (c == kLineFeed) {
            m_words.push_back({start, i + 1 - start});
            start = i + 1;
        }
    }
    if (start < n) m_words.push_back({start, n - start});
}

// "Hi, you" becomes "Hi,  you", with 8 units, because a blank is added before the second word. The
// tokens hold positions in this string, not in m_text, so Fill must be given the two together.
void FreeTextLayout::CutCharacters() {
    const char16_t* units = m_text.CStr();
    m_character_units.reserve(m_text.GetLength() + m_words.size());
    for (size_t k = 0; k < m_words.size(); ++k) {
        if (k != 0) m_character_units.push_back(u' ');
        m_character_units.append(units + m_words[k].begin, m_words[k].length);
    }
    m_characters.reserve(m_character_units.size());
    for (size_t i = 0; i < m_character_units.size(); ++i) m_characters.push_back({i, 1});
}

void FreeTextLayout::Write(double size, const Rect& box, int32_t quadding, int32_t rotation) {
    m_box = box;
    m_quadding = quadding;
    // Other codes count as unturned, which also keeps the index into kAngles within its four
    // entries.
    m_rotation = rotation >= 0 && rotation <= 3 ? rotation : 0;
    const bool turned = m_rotation == 1 || m_rotation == 3;
    m_along = turned ? box.y2 - box.y1 : box.x2 - box.x1;
    m_across = turned ? box.x2 - box.x1 : box.y2 - box.y1;

    WriteRun(u"", 0, size);
    if (!Common::AlmostEqual(size, 0)) {
        LayOut(size, true);
        return;
    }
    double chosen = kSmallestSize;
    // Each trial only measures. The first size that leaves nothing over wins, and since the sizes
    // fall, it is the largest that fits. A trial that had to split words into characters counts as
    // a fit too.
    for (double candidate : kSizeLadder) {
        if (!LayOut(candidate, false)) {
            chosen = candidate;
            break;
        }
    }
    LayOut(chosen, true);
}

bool FreeTextLayout::LayOut(double size, bool write) {
    bool left_over = true;
    // Word mode gives up before it has emitted a line, so the character pass starts from the first
    // line again without doubling text. It also sets left_over anew.
    if (!Fill(m_words, m_text.CStr(), size, write, true, left_over))
        Fill(m_characters, m_character_units.data(), size, write, false, left_over);
    return left_over;
}

bool FreeTextLayout::Fill(const std::vector<Token>& tokens, const char16_t* units, double size,
                          bool write, bool word_mode, bool& left_over) {
    const double margin = size / 5;
    const double usable = m_along - 2 * margin;
    const double line_height = size < 1 ? 1 : 1.2 * size;
    left_over = !tokens.empty();
    // Too narrow for any text. Answering true with left_over set stops LayOut from trying
    // characters, which would fare no better.
    if (usable < size / 2) return true;
    double lines = std::floor(m_across / line_height);
    // A last line may lack up to a tenth of its height. At size 10 a line takes 12: an extent of
    // 47 holds 3 lines and leaves 11, which is above 10.8, so a fourth is allowed; an extent of 46
    // leaves 10 and stays at 3.
    if (m_across - lines * line_height > 0.9 * line_height) lines += 1;
    if (write) WriteRun(u"", 0, size);

    std::vector<double> widths(tokens.size());
    for (size_t k = 0; k < tokens.size(); ++k) {
        // All tokens are measured before any line is emitted, so that a word that is too wide is
        // found while nothing but an empty run has been written.
        const UString token(units + tokens[k].begin, tokens[k].length);
        widths[k] = FreeText::MeasureText(token, m_font, size, m_unicode).x2;
        if (word_mode && widths[k] > usable && widths[k] > 1) return false;
    }

    std::u16string line;
    double width = 0;
    int32_t number = 1;
    size_t placed = 0;
    // The extra pass at k == tokens.size() has no token to add and serves to emit the last line.
    for (size_t k = 0; k <= tokens.size() && number <= lines; ++k) {
        const bool at_end = k == tokens.size();
        const bool line_ended =
            !line.empty() && (line.back() == kLineFeed || line.back() == kReturn);
        // The width test applies only to a line that already holds something. A single character
        // wider than the line is therefore placed alone and the loop still moves forward.
        if (at_end || line_ended || (width > 0.001 && width + widths[k] > usable)) {
            // The break has done its work by ending the line and must not reach the font as a
            // character.
            while (!line.empty() && (line.back() == kLineFeed || line.back() == kReturn))
                line.pop_back();
            if (write) EmitLine(line, width, number, size, margin, line_height);
            line.clear();
            width = 0;
            ++number;
            // Leaves before token k is placed, so that it counts as left over when the lines run
            // out.
            if (at_end || number > lines) break;
        }
        const Token& t = tokens[k];
        // A lone blank at the start of a line is dropped, so wrapped lines begin flush. It still
        // counts as placed, since otherwise left_over would report missing text.
        if (!(t.length == 1 && units[t.begin] == u' ' && line.empty())) {
            line.append(units + t.begin, t.length);
            width += widths[k];
        }
        placed = k + 1;
    }
    left_over = placed < tokens.size();
    return true;
}

void FreeTextLayout::EmitLine(const std::u16string& line, double width, int32_t number, double size,
                              double margin, double line_height) {
    double start = 0, baseline = 0;
    switch (m_rotation) {
    case 1:
        start = m_box.y1;
        baseline = m_box.x1 + line_height * number;
        break;
    case 2:
        // The line runs towards smaller x here. With quadding 0 the margin is added back below: at
        // size 10 the margin is 2, and an x2 of 200 gives 200 - 4 + 2 = 198, one margin inside the
        // edge.
        start = m_box.x2 - 2 * margin;
        baseline = m_box.y1 + line_height * number;
        break;
    case 3:
        start = m_box.y2 - 2 * margin;
        baseline = m_box.x2 - line_height * number;
        break;
    default:
        start = m_box.x1;
        baseline = m_box.y2 - line_height * number;
        break;
    }
    switch (m_quadding) {
    case 0:
        start += margin;
        break;
    case 1:
        // With an extent of 100, a width of 40 and a margin of 2, centring shifts by 30 and the
        // right alignment below by 58. The lower bound keeps a line that is too wide from starting
        // before the margin.
        start += std::max((m_along - width) / 2, margin);
        break;
    case 2:
        start += std::max(m_along - width - margin, margin);
        break;
    default:
        break;
    }
    const double t = kAngles[m_rotation];
    const double a = std::cos(t), b = -std::sin(t), c = std::sin(t), d = std::cos(t);
    // The run is made but not yet written, because its matrix has to be set first.
    Element& run = WriteRun(line.data(), line.size(), size, false);
    // On quarter turns the line runs along y, so baseline is the x coordinate and start the y
    // coordinate.
    if (m_rotation == 0 || m_rotation == 2)
        run.SetTextMatrix(a, b, c, d, start, baseline);
    else
        run.SetTextMatrix(a, b, c, d, baseline, start);
    m_writer.WriteElement(run);
}

Element& FreeTextLayout::WriteRun(const char16_t* units, size_t count, double size, bool write) {
    Element* run = nullptr;
    if (m_unicode) {
        run = m_builder.CreateUnicodeTextRun(units, static_cast<uint32_t>(count), m_font, size);
    } else {
        const std::string ascii = UString(units, count).ToAscii();
        run = m_builder.CreateTextRun(reinterpret_cast<const uint8_t*>(ascii.data()),
                                      static_cast<uint32_t>(ascii.size()), m_font, size);
    }
    if (write) m_writer.WriteElement(*run);
    return *run;
}

} // namespace plx::PDF::Annots
