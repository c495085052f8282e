#pragma once

#include <cstdint>
#include <string>

namespace plx::PDF {

// What reading one page may cost, counted across its forms and glyph procedures: the work of
// the elements read and the forms entered, and the memory of the glyphs and runs kept. Forms
// that each draw the next one twice double the work with every level of nesting, and every
// glyph and run kept holds memory until the page is done, so that a small file could ask for
// hours or gigabytes. The limits lie far above the heaviest pages met in practice (about
// 10,000 glyphs): a page of a million words, or of a hundred thousand uses of a marker form,
// is read whole. A walk that reaches one ends the page there, keeping what it read, and the
// reason stays for the caller to report.
//
// Each thing is counted in proportion to what it costs. Entering a form (finding it, setting
// up its level and decoding its content) costs about as much as reading kFormEntryWork
// elements (some 15,000 instructions against 2,000 for a path). A glyph kept takes
// kGlyphBytes (its record in the text engine), a run some kRunBytes (the run, its place in
// the layout and its share of the result), an image that may hide text kCoverBytes (its
// record, and the room its list keeps ahead).
class PageBudget {
public:
    static constexpr uint64_t kFormEntryWork = 8;
    static constexpr uint64_t kGlyphBytes = 56;
    static constexpr uint64_t kRunBytes = 512;
    static constexpr uint64_t kCoverBytes = 96;

    struct Limits {
        // Elements read, a form entry counting kFormEntryWork.
        uint64_t work = 20'000'000;
        // Bytes of glyphs and runs kept; a character mapped to several units keeps a record
        // for each.
        uint64_t memory = uint64_t(1) << 30;
        // Tests of text against the images drawn after it, each a few comparisons, while the
        // page's text is written with hidden text removed: ordinary pages make thousands, and
        // a page of 100,000 runs under 100,000 images would make ten billion.
        uint64_t cover_tests = uint64_t(1) << 28;
    };

    PageBudget() = default;
    explicit PageBudget(const Limits& limits) : m_limits(limits) {}

    // Each counts one more element or form entry, or `count` more glyphs: false once the
    // budget is spent, by these or by anything before.
    bool TakeElement() { return Take(m_work, m_limits.work, 1, e_work); }
    bool TakeFormEntry() { return Take(m_work, m_limits.work, kFormEntryWork, e_work); }
    bool TakeGlyphs(uint32_t count) {
        return Take(m_memory, m_limits.memory, count * kGlyphBytes, e_memory);
    }
    // Counts one more run. The run is kept whatever the answer, since it holds glyphs kept
    // before: the next glyph or element finds the budget spent.
    void TakeRun() { Take(m_memory, m_limits.memory, kRunBytes, e_memory); }
    // Counts one more image kept as one that may hide text, as TakeRun counts a run.
    void TakeCover() { Take(m_memory, m_limits.memory, kCoverBytes, e_memory); }

    bool IsSpent() const { return m_spent != e_none; }
    // What the page asked for beyond its budget ("more than 20000000 units of work"); empty
    // while the budget lasts.
    std::string GetReason() const;

private:
    enum Bound { e_none, e_work, e_memory };

    bool Take(uint64_t& count, uint64_t limit, uint64_t amount, Bound bound) {
        count += amount;
        if (count > limit && m_spent == e_none) m_spent = bound;
        return m_spent == e_none;
    }

    Limits m_limits;
    uint64_t m_work = 0;
    uint64_t m_memory = 0;
    Bound m_spent = e_none;
};

inline std::string PageBudget::GetReason() const {
    switch (m_spent) {
    case e_work:
        return "more than " + std::to_string(m_limits.work) +
               " units of work (elements read, forms entered)";
    case e_memory:
        if (m_limits.memory % (uint64_t(1) << 20) == 0)
            return "more than " + std::to_string(m_limits.memory >> 20) +
                   " MB of memory for its text";
        return "more than " + std::to_string(m_limits.memory) + " bytes of memory for its text";
    default:
        return "";
    }
}

} // namespace plx::PDF
