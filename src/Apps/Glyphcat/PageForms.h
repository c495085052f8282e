#pragma once

#include <cstdint>

namespace glyphcat {

struct AppOptions;
class ConversionDocument;

// Writes the chosen form of the current page of `doc` through WriteOutput: the page
// information; the text runs (read from the content, without the text extractor); or the
// text extractor run on the page (with the clip and the processing flags of the options)
// and then the first that applies of the word count (which wins over every format), the
// character count, nothing ("layout"), XML, the word list and plain text (also for an
// unknown format, after an error). Then the content reader's notes on page `page` are
// reported: a content cut short as an error from verbosity 1, a font read with a stand-in
// as a message at verbosity 2, a page cut short by its budget as an error that sets the
// page's failure status (the text read before is written). Failures raise, for the page
// loop to report.
void WritePageForm(ConversionDocument& doc, int32_t page, AppOptions& opts);

} // namespace glyphcat
