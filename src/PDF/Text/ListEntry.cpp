#include "PDF/Text/ListEntry.h"

#include <algorithm>

#include "Common/CharMaps.h"
#include "PDF/Text/Rules/WordGap.h"
#include "PDF/Text/TRun.h"

namespace plx::PDF {

namespace {

// The simple lower case of `u`, to tell a list sorted without regard to case.
char16_t Folded(char16_t u) {
    return static_cast<char16_t>(u - Common::UnicodeLowerCaseDelta(u));
}

} // namespace

void ListEntry::Add(const TRun& run) {
    // Numbers beyond this are not counted on.
    constexpr uint32_t kMaxNumber = 99999999;
    for (uint32_t k = 0; k < static_cast<uint32_t>(run.glyph_count); ++k) {
        const char16_t u = run.GetGlyph(k).unit;
        const bool digit = IsDigitUnit(u);
        if (m_numbered && !m_counted) {
            if (!digit)
                m_counted = true;
            else if (m_number <= kMaxNumber)
                m_number = 10 * m_number + static_cast<uint32_t>(u - '0');
        }
        if (!digit && !IsLetterUnit(u)) {
            m_apart = m_size > 0;
            continue;
        }
        if (m_size == 0 && digit) {
            m_numbered = true;
            m_number = static_cast<uint32_t>(u - '0');
        }
        if (m_size + (m_apart ? 2 : 1) > m_units.size()) {
            // The key is full; only the number may still go on.
            if (m_counted || !m_numbered) return;
            continue;
        }
        if (m_apart) m_units[m_size++] = kSeparator;
        m_apart = false;
        m_units[m_size++] = u;
    }
}

// Orders `a` and `b` unit by unit, in lower case when `folded`, with the separators between
// words when `words`, else without them.
int ListEntry::Compare(const ListEntry& a, const ListEntry& b, bool folded, bool words) {
    size_t i = 0, j = 0;
    for (;;) {
        if (!words) {
            while (i < a.m_size && a.m_units[i] == kSeparator) ++i;
            while (j < b.m_size && b.m_units[j] == kSeparator) ++j;
        }
        if (i == a.m_size || j == b.m_size)
            return (i == a.m_size ? 0 : 1) - (j == b.m_size ? 0 : 1);
        const char16_t x = folded ? Folded(a.m_units[i]) : a.m_units[i];
        const char16_t y = folded ? Folded(b.m_units[j]) : b.m_units[j];
        if (x != y) return x < y ? -1 : 1;
        ++i;
        ++j;
    }
}

bool ListEntry::IsSortedAfter(const ListEntry& above, const ListEntry& below) {
    if (above.m_numbered || below.m_numbered || !above.Shows() || !below.Shows()) return false;
    // Entries the same in lower case go in either order, unless they are one entry again.
    auto after = [&](bool words) {
        const int order = Compare(above, below, true, words);
        return order < 0 || (order == 0 && Compare(above, below, false, words) != 0);
    };
    return after(true) || after(false);
}

bool ListEntry::CountsOn(const ListEntry& above, const ListEntry& below) {
    return above.m_numbered && below.m_numbered && below.m_number == above.m_number + 1;
}

} // namespace plx::PDF
