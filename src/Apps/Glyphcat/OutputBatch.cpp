/*
 * Write empties the batch only after WriteOutput returns, so a raise leaves the text gathered.
 */
#include "Apps/Glyphcat/OutputBatch.h"

#include "Apps/Glyphcat/Console.h"

namespace glyphcat {

void OutputBatch::Write() {
    if (m_text.IsEmpty()) return;
    WriteOutput(mr_opts, m_text);
    m_text = plx::UString();
}

} // namespace glyphcat
