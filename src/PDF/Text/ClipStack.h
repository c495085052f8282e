#pragma once

#include <cstddef>
#include <vector>

#include "PDF/Rect.h"

namespace plx::PDF {

// The rectangles that limit visible text: one for each graphics state saved (q) and each
// form entered, the innermost last. Like the content reader, which keeps as states the first
// kMaxLevels levels of q nesting and only counts deeper ones, it keeps no more levels than
// that: a q beyond them is counted and its Q takes the count back, so that a content that
// saves states without end (ten million q in a 100 KB file) holds no rectangle for each.
class ClipStack {
public:
    // As many as the content reader's saved states.
    static constexpr size_t kMaxLevels = 4096;

    explicit ClipStack(const Rect& area = Rect()) { Reset(area); }

    // One level, limited by `area`.
    void Reset(const Rect& area) {
        m_rects.assign(1, area);
        m_unsaved = 0;
    }
    const Rect& Top() const { return m_rects.back(); }
    // The levels held, for tests.
    size_t GetHeldLevels() const { return m_rects.size(); }
    // Makes `rect` the innermost level's limit.
    void SetTop(const Rect& rect) { m_rects.back() = rect; }
    // Limits the innermost level to `box` as well.
    void Intersect(const Rect& box) {
        const Rect top = m_rects.back();
        m_rects.back().IntersectRect(top, box);
    }
    // A new innermost level, as limited as the one around it.
    void Save() {
        if (m_rects.size() >= kMaxLevels)
            ++m_unsaved;
        else
            m_rects.push_back(m_rects.back());
    }
    // Back to the level around the innermost one; the outermost level stays.
    void Restore() {
        if (m_unsaved != 0)
            --m_unsaved;
        else if (m_rects.size() >= 2)
            m_rects.pop_back();
    }

private:
    std::vector<Rect> m_rects;
    size_t m_unsaved = 0;
};

} // namespace plx::PDF
