#pragma once

namespace plx::PDF {
class TextExtractor;
}

namespace glyphcat {

struct AppOptions;

// Writes every word of the extractor's page, line after line, one word a line, through
// WriteOutput a batch of lines at a time; with `output_bbox` the word's box x1, y1, width,
// height (each followed by ", ") precedes it.
void WriteWordList(const plx::PDF::TextExtractor& text, AppOptions& opts);

} // namespace glyphcat
