#pragma once

#include <cstdint>
#include <string>

namespace plx::PDF {

// What reading one page may cost, counted across its forms and glyph procedures: the
// elements read, the form entries, and the glyphs and runs kept. Forms that each draw the
// next one twice double the work with every level of nesting, and every glyph and run kept
// holds memory until the page is done, so that a small file could ask for hours or
// gigabytes. The limits lie far above the heaviest pages met in practice (about 10,000
// glyphs); a walk that reaches one ends the page there, keeping what it read, and the reason
// stays for the caller to report.
//
// The limits of glyphs and runs bound the page's memory: a glyph kept takes 56 bytes (its
// record in the text engine), a run some 350 (the run, its place in the layout and its
// glyph), so that 8 million glyphs and 250,000 runs come to about 450 and 90 MB. A page of
// one million words (some 6.4 million glyphs) is read whole within that; a single string of
// 10 million glyphs is cut short.
class PageBudget {
public:
    struct Limits {
        uint64_t elements = 20'000'000;
        uint64_t form_entries = 20'000;
        // Counted per record: a character mapped to several units keeps one for each.
        uint64_t glyphs = 8'000'000;
        uint64_t runs = 250'000;
    };

    PageBudget() = default;
    explicit PageBudget(const Limits& limits) : m_limits(limits) {}

    // Each counts one more element or form entry, or `count` more glyphs: false once the
    // budget is spent, by these or by anything before.
    bool TakeElement() { return Take(m_elements, m_limits.elements, "elements read"); }
    bool TakeFormEntry() { return Take(m_form_entries, m_limits.form_entries, "form entries"); }
    bool TakeGlyphs(uint32_t count) {
        return Take(m_glyphs, m_limits.glyphs, "glyphs kept", count);
    }
    // Counts one more run: false only past the limit of runs, so that a run holding glyphs
    // kept before another limit was reached is kept too.
    bool TakeRun() {
        Take(m_runs, m_limits.runs, "runs kept");
        return m_runs <= m_limits.runs;
    }

    bool IsSpent() const { return mp_spent != nullptr; }
    // What the page asked for beyond its budget ("more than 20000 form entries"); empty
    // while the budget lasts.
    std::string GetReason() const {
        return mp_spent ? "more than " + std::to_string(m_spent_limit) + " " + mp_spent : "";
    }

private:
    bool Take(uint64_t& count, uint64_t limit, const char* what, uint64_t amount = 1) {
        count += amount;
        if (count > limit && !mp_spent) {
            mp_spent = what;
            m_spent_limit = limit;
        }
        return mp_spent == nullptr;
    }

    Limits m_limits;
    uint64_t m_elements = 0;
    uint64_t m_form_entries = 0;
    uint64_t m_glyphs = 0;
    uint64_t m_runs = 0;
    const char* mp_spent = nullptr;
    uint64_t m_spent_limit = 0;
};

} // namespace plx::PDF
