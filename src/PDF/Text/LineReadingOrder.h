#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace plx::PDF {

// A word of one line of text: its units [begin, end), as positions in the line.
struct LineWordSpan {
    uint32_t begin;
    uint32_t end;
};

// The reading order of a line whose glyphs stand in page order, left to right, as the engine
// writes every line. A line that holds a strong right-to-left character (Hebrew, Arabic and
// their kin) is read with the Unicode Bidirectional Algorithm, the page order taken for the
// order the algorithm displays: right-to-left stretches turn round, digits and left-to-right
// words inside them keep their own order, and characters of a mirrored pair (brackets) that
// stand in a right-to-left stretch are mirrored back, as a renderer mirrored them for display.
// The line runs right to left when its strong right-to-left characters are at least as many
// as its strong left-to-right ones.
//
// In page order a combining mark stands before the right-to-left letter it belongs to, as
// producers that turn a word round as a whole draw it, and turning the stretch round puts it
// after its letter again; a mark drawn after its letter (`marks_after_letters`, see Order)
// is taken with it first. Either way a mark reads with its letter, in the letter's direction,
// also at the edge of a word.
//
// Words stay whole: each moves as one piece to where the algorithm puts its first letter (its
// first character when it has no letter), its units in the order the algorithm gives them, so
// that a word keeps its glyphs and box.
//
// Scratch storage keeps its capacity from line to line; the results stay valid until the next
// Order.
class LineReadingOrder {
public:
    LineReadingOrder();
    ~LineReadingOrder();
    LineReadingOrder(const LineReadingOrder&) = delete;
    LineReadingOrder& operator=(const LineReadingOrder&) = delete;

    // True when `units` hold a strong right-to-left character. Lines without a unit from
    // U+0590 on are told by one comparison a unit.
    static bool HoldsRightToLeft(std::u16string_view units);

    // Works out the reading order of `units`, a line without its line feed: the `words` in
    // page order, each but the last followed by one separator, and the positions (ascending)
    // of the combining marks that were drawn after the right-to-left letter they stand on. False
    // when the line reads as it stands (and then the results are not set).
    bool Order(std::u16string_view units, const std::vector<LineWordSpan>& words,
               std::span<const uint32_t> marks_after_letters = {});

    // After a true Order: the words in reading order, as positions in `words`.
    const std::vector<uint32_t>& GetWordOrder() const { return m_word_order; }
    // The units of the words in that order, word after word without separators, and the line
    // position each was taken from (a mirrored bracket is written in place of its source).
    const std::vector<char16_t>& GetUnits() const { return m_units; }
    const std::vector<uint32_t>& GetSources() const { return m_sources; }

private:
    struct Scratch;
    // Fills the scratch's characters, their positions and words; false for a line too long.
    bool ReadCharacters(std::u16string_view units, const std::vector<LineWordSpan>& words);
    // Puts each letter and the marks drawn after it in the order of a mark drawn before it.
    void TurnMarksBeforeLetters(std::span<const uint32_t> marks_after_letters);
    // Gives each combining mark that stands before a strong right-to-left character of its
    // word that character's type.
    void TypeMarksByTheirLetters();
    void CollectWords(std::u16string_view units, const std::vector<LineWordSpan>& words);
    bool Changes(std::u16string_view units, const std::vector<LineWordSpan>& words) const;

    std::unique_ptr<Scratch> mp_scratch;
    std::vector<uint32_t> m_word_order;
    std::vector<char16_t> m_units;
    std::vector<uint32_t> m_sources;
};

} // namespace plx::PDF
