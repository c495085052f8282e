#pragma once

#include <string>

namespace glyphcat {

struct AppOptions;

// Converts one PDF file: opens it through opts.mp_opener, settles its password (asking on
// the console unless `noprompt`), selects the pages, opens one output file per page when
// an output folder is in use and writes the chosen form of each page. Failures are
// reported through the callback and recorded in opts.m_status; none escapes. Returns true
// when the page loop ran to its end, false when the document was abandoned.
bool ProcessDocument(const std::string& path, const std::string& output_folder, AppOptions& opts);

} // namespace glyphcat
