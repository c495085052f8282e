/*
 * Opens chunks, records where the origin along y changes, turns ranges of records round and
 * releases the store. Records sit in fixed chunks while their origins sit apart in m_y_changes,
 * one entry per stretch of equal y, so code that moves records must also rebuild those entries and
 * m_last_y, which the next push_back compares with.
 */
#include "PDF/Text/GlyphStore.h"

#include <algorithm>
#include <limits>

namespace plx::PDF {

void GlyphStore::StartChunk(double y) {
    if ((m_size >> kChunkShift) == m_chunks.size()) {
        // Positions are 32 bits wide; a page's budget of glyphs keeps far below.
        if (m_chunks.size() >= (size_t(std::numeric_limits<uint32_t>::max()) >> kChunkShift))
            throw std::bad_alloc();
        m_chunks.push_back(
            static_cast<GlyphRecord*>(mp_memory->allocate(kChunkBytes, alignof(GlyphRecord))));
    }
    // In an empty store m_last_y means nothing (its initial 0 would match an origin of 0.0), so
    // the first record is given a change regardless; ChangeAfter's callers count on one at 0.
    if (m_size == 0 || std::bit_cast<uint64_t>(y) != m_last_y) AddYChange(y);
}

size_t GlyphStore::ChangeAfter(uint32_t i) const {
    return std::upper_bound(m_y_changes.begin(), m_y_changes.end(), i,
                            [](uint32_t at, const YChange& c) { return at < c.from; }) -
           m_y_changes.begin();
}

void GlyphStore::AddYChange(double y) {
    m_y_changes.push_back({m_size, y});
    m_last_y = std::bit_cast<uint64_t>(y);
}

void GlyphStore::AddPageMatrix(const Common::Matrix2D& m) {
    m_page_matrices.push_back(m);
}

void GlyphStore::ForgetLastRunSettings(uint32_t at, uint32_t kept) {
    // Only the last entry can go: runs hold positions, and removing an earlier one would shift
    // those behind it.
    if (at != kept && at + 1 == m_run_settings.size()) {
        const uint32_t matrix = m_run_settings[at].page_matrix;
        m_run_settings.pop_back();
        if (matrix != m_run_settings[kept].page_matrix && matrix + 1 == m_page_matrices.size())
            m_page_matrices.pop_back();
    }
}

void GlyphStore::Reverse(uint32_t first, uint32_t end) {
    for (uint32_t a = first, b = end; a + 1 < b;) std::swap((*this)[a++], (*this)[--b]);
    if (first + 1 >= end) return;
    // The origins turn round with their records. Along a line they do not change, and then
    // there is nothing to turn.
    const size_t after_first = ChangeAfter(first);
    if (after_first == m_y_changes.size() || m_y_changes[after_first].from >= end) return;

    // The range's pieces of one origin each (the first starts before the range when the
    // records before share its origin), then the changes after the range.
    std::vector<YChange> pieces(m_y_changes.begin() + (after_first - 1), m_y_changes.end());
    pieces.front().from = first;
    size_t rest = 1;
    while (rest < pieces.size() && pieces[rest].from < end) ++rest;
    const double y_at_end = pieces[rest - 1].y;

    m_y_changes.resize(m_y_changes[after_first - 1].from == first ? after_first - 1 : after_first);
    const auto add = [&](uint32_t from, double y) {
        if (m_y_changes.empty() || !SameBits(m_y_changes.back().y, y))
            m_y_changes.push_back({from, y});
    };
    uint32_t at = first;
    // Pieces are laid down last to first, each keeping its length. With changes 0:5 and 13:7,
    // reversing 10 to 16 gives 0:5, 10:7, 13:5.
    for (size_t k = rest; k-- > 0;) {
        add(at, pieces[k].y);
        at += (k + 1 < rest ? pieces[k + 1].from : end) - pieces[k].from;
    }
    // Records past the range that shared its last origin need their own change now that this piece
    // has moved to the front.
    if (end < m_size && (rest == pieces.size() || pieces[rest].from != end)) add(end, y_at_end);
    for (size_t k = rest; k < pieces.size(); ++k) add(pieces[k].from, pieces[k].y);
    m_last_y = std::bit_cast<uint64_t>(m_y_changes.back().y);
}

void GlyphStore::Clear() {
    for (GlyphRecord* chunk : m_chunks) mp_memory->deallocate(chunk, kChunkBytes, alignof(GlyphRecord));
    m_chunks.clear();
    m_runs.Clear();
    m_y_changes.clear();
    m_size = 0;
    m_glyph_bases.clear();
    m_page_matrices.clear();
    m_run_settings.clear();
    m_quad_boxes.clear();
    m_run_extras.clear();
    m_base_serial = 0;
}

GlyphStore::YWalk::YWalk(const GlyphStore& store, uint32_t first)
    : mp_end(store.m_y_changes.data() + store.m_y_changes.size()) {
    const size_t next = store.ChangeAfter(first);
    mp_next = store.m_y_changes.data() + next;
    // The change before mp_next covers `first`; only an empty store has none.
    if (next != 0) m_y = mp_next[-1].y;
}

} // namespace plx::PDF
