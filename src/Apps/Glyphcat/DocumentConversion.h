#pragma once

#include <string>

namespace glyphcat {

struct AppOptions;
class RecordedOutput;

// Converts one PDF file: opens it through opts.mp_opener, settles its password (asking on
// the console unless `noprompt`), selects the pages, opens one output file per page when
// an output folder is in use and writes the chosen form of each page. Failures are
// reported through the callback and recorded in opts.m_status; none escapes. Returns true
// when the page loop ran to its end, false when the document was abandoned.
bool ProcessDocument(const std::string& path, const std::string& output_folder, AppOptions& opts);

// Plays back what ProcessDocument recorded into `record` for one document: its messages,
// status codes and output files, each in its turn, as if the document were converted now.
// Output files are checked against the inputs, opened and written here: a page whose file
// would replace an input is reported and passed over, and a file that cannot be created or
// written ends the document, as in ProcessDocument.
void PlayBackDocument(const RecordedOutput& record, AppOptions& opts);

} // namespace glyphcat
