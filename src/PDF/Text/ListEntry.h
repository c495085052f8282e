#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "PDF/Text/Rules/Thresholds.h"

namespace plx::PDF {

class TRun;

// What places a line among the entries of a list: its first letters and digits, and the
// number it starts with, if it does. Entries that follow one another in that order down a
// column, and on from the foot of one column to the head of the next, are a list set in
// columns, however well its entries line up across (the row join, RowJoin, reads them down
// each column).
//
// Punctuation and spaces between words count as one separator: a list sorted word by word
// puts "error state" before "errorbars", one sorted letter by letter after it, and either
// order is a list's. Punctuation before the first letter or digit counts for nothing, so
// "--- a ---" heads the a's. Only the first Rows::kListKeyUnits letters, digits and
// separators are kept.
class ListEntry {
public:
    // Appends the units of `run`, the entry's next run.
    void Add(const TRun& run);

    // True when the entry holds a letter or digit.
    bool Shows() const { return m_size > 0; }

    // True when `below` comes after `above` in the order of a sorted list, either way it is
    // sorted: letters first (an entry that starts with a digit is numbered, not sorted), in
    // lower case, and strictly (a column that repeats one entry, such as "x" or "n" down a
    // table of marks, is no sorted list; entries that differ in case only are in order
    // either way).
    static bool IsSortedAfter(const ListEntry& above, const ListEntry& below);
    // True when both are numbered and `below` counts on from `above` by one.
    static bool CountsOn(const ListEntry& above, const ListEntry& below);

private:
    static constexpr char16_t kSeparator = u' ';

    static int Compare(const ListEntry& a, const ListEntry& b, bool folded, bool words);

    std::array<char16_t, Rows::kListKeyUnits> m_units{};
    size_t m_size = 0;
    uint32_t m_number = 0;
    bool m_numbered = false;
    bool m_counted = false; // the number it starts with has ended
    bool m_apart = false;   // a separator is due before the next letter or digit
};

} // namespace plx::PDF
