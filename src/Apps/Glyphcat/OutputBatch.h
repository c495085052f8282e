#pragma once

#include <cstddef>
#include <cstdint>

#include "Common/UString.h"

namespace glyphcat {

struct AppOptions;

// Lines of page output gathered into larger pieces for WriteOutput. The forms that make a
// line of every word or text run write thousands of lines a page, and every write costs a
// conversion, a call of the message sink or the file writer and, while other documents are
// converted beside the page's, a lock of the run's schedule and an event of its own; the
// text written is the same.
class OutputBatch {
public:
    explicit OutputBatch(AppOptions& opts) : mr_opts(opts) {}
    OutputBatch(const OutputBatch&) = delete;
    OutputBatch& operator=(const OutputBatch&) = delete;

    // Appends one line, which `append` adds to the text it is given; a line whose making
    // raises is taken back whole. The text is written once it holds kUnits units.
    template <class Append> void AddLine(Append&& append) {
        const size_t mark = m_text.GetLength();
        try {
            append(m_text);
        } catch (...) {
            m_text.Assign(m_text.CStr(), static_cast<int32_t>(mark));
            throw;
        }
        if (m_text.GetLength() >= kUnits) Write();
    }
    // Writes the text gathered, if any (WriteOutput, which may raise OutputWriteError).
    void Write();

private:
    static constexpr size_t kUnits = 16384;

    AppOptions& mr_opts;
    plx::UString m_text;
};

} // namespace glyphcat
