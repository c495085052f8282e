#pragma once

#include <string>
#include <vector>

#include "Apps/Glyphcat/RecordedOutput.h"

namespace glyphcat {

struct AppOptions;

// Converts one PDF file: opens it through opts.mp_opener, settles its password (asking on
// the console unless `noprompt`), selects the pages, opens one output file per page when
// an output folder is in use and writes the chosen form of each page. Failures are
// reported through the callback and recorded in opts.m_status; none escapes. Returns true
// when the page loop ran to its end, false when the document was abandoned.
bool ProcessDocument(const std::string& path, const std::string& output_folder, AppOptions& opts);

// Plays back what ProcessDocument recorded for one document: its messages, status codes
// and output files, each in its turn, as if the document were converted now, in pieces as
// the record grows. Output files are checked against the inputs, opened and written here: a
// page whose file would replace an input is reported and passed over, and a file that
// cannot be created or written ends the document, as in ProcessDocument.
class DocumentPlayback {
public:
    // Plays the next `events` of the record; false once the document has ended (a file
    // that could not be made or written): what follows is passed over.
    bool Play(const std::vector<RecordedOutput::Event>& events, AppOptions& opts);

private:
    std::string m_name;       // the output file open
    bool m_skip_page = false; // until the page ends: its file would replace an input
    bool m_abandoned = false;
};

} // namespace glyphcat
