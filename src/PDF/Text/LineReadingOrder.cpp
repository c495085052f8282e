#include "PDF/Text/LineReadingOrder.h"

#include <fribidi.h>

#include <algorithm>
#include <cstring>
#include <numeric>

#include "Common/Utf16.h"

namespace plx::PDF {

namespace {

// No strong right-to-left character lies below the Hebrew block.
constexpr char16_t kFirstRightToLeft = 0x0590;
// Longer lines are left as they stand: the scratch takes about 25 bytes a unit, and no line
// of a real page comes near.
constexpr size_t kMaxLineUnits = size_t(1) << 20;

bool IsStrongRightToLeft(FriBidiCharType type) {
    return type == FRIBIDI_TYPE_RTL || type == FRIBIDI_TYPE_AL;
}

} // namespace

struct LineReadingOrder::Scratch {
    std::vector<FriBidiChar> chars;
    std::vector<uint32_t> char_at;  // line position of each character's first unit
    std::vector<int32_t> char_word; // its word, -1 for a separator
    std::vector<int32_t> unit_word;
    std::vector<FriBidiCharType> types;
    std::vector<FriBidiBracketType> brackets;
    std::vector<FriBidiLevel> levels;
    std::vector<FriBidiStrIndex> map;
    std::vector<uint32_t> cursor;                   // per word: where its next unit goes
    std::vector<uint32_t> first_letter, first_char; // per word: their places in the order
};

LineReadingOrder::LineReadingOrder() : mp_scratch(std::make_unique<Scratch>()) {}

LineReadingOrder::~LineReadingOrder() = default;

bool LineReadingOrder::HoldsRightToLeft(std::u16string_view units) {
    // Every line passes here: eight units a step are compared at once.
    using Units = uint16_t __attribute__((vector_size(16)));
    using Lanes = int16_t __attribute__((vector_size(16))); // what a comparison of Units gives
    constexpr size_t kStep = sizeof(Units) / sizeof(char16_t);
    const size_t n = units.size();
    bool found = false;
    if (n < kStep) {
        for (char16_t u : units) found |= u >= kFirstRightToLeft;
    } else {
        // The last step ends with the line, going over units already seen.
        Units v;
        Lanes high{};
        const Units first = Units{} + static_cast<uint16_t>(kFirstRightToLeft);
        for (size_t i = 0; i < n; i += kStep) {
            std::memcpy(&v, units.data() + std::min(i, n - kStep), sizeof v);
            high |= v >= first;
        }
        uint64_t halves[2];
        std::memcpy(halves, &high, sizeof halves);
        found = (halves[0] | halves[1]) != 0;
    }
    if (!found) return false;
    for (size_t i = 0; i < n;) {
        if (units[i] < kFirstRightToLeft) {
            ++i;
        } else if (IsStrongRightToLeft(fribidi_get_bidi_type(
                       Common::NextCodePoint(units.data(), n, i, Common::LoneSurrogate::e_keep)))) {
            return true;
        }
    }
    return false;
}

bool LineReadingOrder::ReadCharacters(std::u16string_view units,
                                      const std::vector<LineWordSpan>& words) {
    Scratch& s = *mp_scratch;
    if (units.empty() || units.size() > kMaxLineUnits) return false;
    s.unit_word.assign(units.size(), -1);
    uint32_t after = 0; // words stand in page order and do not overlap
    for (size_t w = 0; w < words.size(); ++w) {
        if (words[w].begin < after || words[w].end < words[w].begin || words[w].end > units.size())
            return false;
        for (uint32_t u = words[w].begin; u < words[w].end; ++u) s.unit_word[u] = int32_t(w);
        after = words[w].end;
    }
    s.chars.clear();
    s.char_at.clear();
    s.char_word.clear();
    for (size_t i = 0; i < units.size();) {
        s.char_at.push_back(uint32_t(i));
        s.char_word.push_back(s.unit_word[i]);
        s.chars.push_back(
            Common::NextCodePoint(units.data(), units.size(), i, Common::LoneSurrogate::e_keep));
    }
    return true;
}

void LineReadingOrder::TurnMarksBeforeLetters(std::span<const uint32_t> marks_after_letters) {
    Scratch& s = *mp_scratch;
    size_t c = 0;
    for (size_t m = 0; m < marks_after_letters.size();) {
        // The character of the next noted mark; its letter stands just before the first mark
        // of the cluster, in its word.
        while (c < s.char_at.size() && s.char_at[c] < marks_after_letters[m]) ++c;
        if (c == s.char_at.size()) return;
        if (c == 0 || s.char_at[c] != marks_after_letters[m] ||
            fribidi_get_bidi_type(s.chars[c]) != FRIBIDI_TYPE_NSM ||
            s.char_word[c] != s.char_word[c - 1] || s.char_word[c] < 0) {
            ++m;
            continue;
        }
        size_t end = c + 1;
        for (++m; m < marks_after_letters.size() && end < s.char_at.size() &&
                  s.char_at[end] == marks_after_letters[m] && s.char_word[end] == s.char_word[c] &&
                  fribidi_get_bidi_type(s.chars[end]) == FRIBIDI_TYPE_NSM;
             ++m)
            ++end;
        std::reverse(s.chars.begin() + std::ptrdiff_t(c - 1),
                     s.chars.begin() + std::ptrdiff_t(end));
        std::reverse(s.char_at.begin() + std::ptrdiff_t(c - 1),
                     s.char_at.begin() + std::ptrdiff_t(end));
        c = end;
    }
}

void LineReadingOrder::TypeMarksByTheirLetters() {
    Scratch& s = *mp_scratch;
    // Walked backwards, each mark sees the type its letter, or the mark after it, was given.
    for (size_t c = s.types.size() - 1; c-- > 0;) {
        if (s.types[c] == FRIBIDI_TYPE_NSM && IsStrongRightToLeft(s.types[c + 1]) &&
            s.char_word[c] >= 0 && s.char_word[c] == s.char_word[c + 1])
            s.types[c] = s.types[c + 1];
    }
}

bool LineReadingOrder::Order(std::u16string_view units, const std::vector<LineWordSpan>& words,
                             std::span<const uint32_t> marks_after_letters) {
    if (!ReadCharacters(units, words)) return false;
    Scratch& s = *mp_scratch;
    if (!marks_after_letters.empty()) TurnMarksBeforeLetters(marks_after_letters);
    const auto n = static_cast<FriBidiStrIndex>(s.chars.size());
    s.types.resize(s.chars.size());
    fribidi_get_bidi_types(s.chars.data(), n, s.types.data());
    TypeMarksByTheirLetters();
    size_t right = 0, left = 0;
    for (FriBidiCharType t : s.types) {
        right += IsStrongRightToLeft(t);
        left += t == FRIBIDI_TYPE_LTR;
    }
    if (right == 0) return false;
    FriBidiParType direction = right >= left ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
    s.brackets.resize(s.chars.size());
    fribidi_get_bracket_types(s.chars.data(), n, s.types.data(), s.brackets.data());
    s.levels.resize(s.chars.size());
    if (fribidi_get_par_embedding_levels_ex(s.types.data(), s.brackets.data(), n, &direction,
                                            s.levels.data()) == 0)
        return false;
    s.map.resize(s.chars.size());
    std::iota(s.map.begin(), s.map.end(), 0);
    // Marks stay where the algorithm puts them: in page order a mark stands before the letter
    // it belongs to (see TurnMarksBeforeLetters), and turning the stretch round puts it after
    // that letter again.
    if (fribidi_reorder_line(0, s.types.data(), n, 0, direction, s.levels.data(), nullptr,
                             s.map.data()) == 0)
        return false;
    CollectWords(units, words);
    return Changes(units, words);
}

void LineReadingOrder::CollectWords(std::u16string_view units,
                                    const std::vector<LineWordSpan>& words) {
    Scratch& s = *mp_scratch;
    // A word goes where the algorithm puts its first letter (its first character when it has
    // none): punctuation that clings to a word at the edge of a right-to-left stretch does not
    // take the word out of the stretch.
    constexpr uint32_t kNone = UINT32_MAX;
    s.first_letter.assign(words.size(), kNone);
    s.first_char.assign(words.size(), kNone);
    for (size_t i = 0; i < s.map.size(); ++i) {
        const size_t c = size_t(s.map[i]);
        const int32_t w = s.char_word[c];
        if (w < 0) continue;
        if (s.first_char[size_t(w)] == kNone) s.first_char[size_t(w)] = uint32_t(i);
        if (s.first_letter[size_t(w)] == kNone && FRIBIDI_IS_LETTER(s.types[c]))
            s.first_letter[size_t(w)] = uint32_t(i);
    }
    m_word_order.resize(words.size());
    std::iota(m_word_order.begin(), m_word_order.end(), 0u);
    // A word without units has no place: it goes to the end.
    const auto place = [&s](uint32_t w) {
        return s.first_letter[w] != kNone ? s.first_letter[w] : s.first_char[w];
    };
    std::stable_sort(m_word_order.begin(), m_word_order.end(),
                     [&place](uint32_t a, uint32_t b) { return place(a) < place(b); });

    s.cursor.assign(words.size(), 0);
    uint32_t total = 0;
    for (uint32_t w : m_word_order) {
        s.cursor[w] = total;
        total += words[w].end - words[w].begin;
    }
    m_units.resize(total);
    m_sources.resize(total);
    for (FriBidiStrIndex k : s.map) {
        const size_t c = size_t(k);
        const int32_t w = s.char_word[c];
        if (w < 0) continue;
        // A character beyond the basic plane takes two units (a lone surrogate is one).
        const uint32_t at = s.char_at[c];
        const uint32_t next = at + (s.chars[c] > 0xFFFF ? 2 : 1);
        FriBidiChar mirror = 0;
        if (next - at == 1 && FRIBIDI_LEVEL_IS_RTL(s.levels[c]) &&
            fribidi_get_mirror_char(s.chars[c], &mirror) && mirror <= 0xFFFF) {
            m_units[s.cursor[w]] = static_cast<char16_t>(mirror);
            m_sources[s.cursor[w]++] = at;
            continue;
        }
        for (uint32_t u = at; u < next; ++u) {
            m_units[s.cursor[w]] = units[u];
            m_sources[s.cursor[w]++] = u;
        }
    }
}

bool LineReadingOrder::Changes(std::u16string_view units,
                               const std::vector<LineWordSpan>& words) const {
    size_t j = 0;
    for (size_t t = 0; t < m_word_order.size(); ++t) {
        if (m_word_order[t] != t) return true;
        for (uint32_t u = words[t].begin; u < words[t].end; ++u, ++j)
            if (m_sources[j] != u || m_units[j] != units[u]) return true;
    }
    return false;
}

} // namespace plx::PDF
