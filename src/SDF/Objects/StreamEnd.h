#pragma once

#include <cstddef>
#include <cstdint>

namespace plx::Filters {
class FilterReader;
}

namespace plx::SDF {

// Moves `reader` past white space and comments (a comment runs to the end of its line).
void SkipSpaceAndComments(Filters::FilterReader& reader);

// Moves `reader` just behind the next occurrence of `keyword` (of `length` bytes); false,
// at the end of the input, when there is none. Searches the reader's window with memchr.
bool SkipPastKeyword(Filters::FilterReader& reader, const char* keyword, size_t length);

// Whether "endstream" comes next, after white space. Moves `reader` on.
bool EndstreamFollows(Filters::FilterReader& reader);

// Finds where the data of a stream that begins at `start` ends: at the first "endstream"
// that only white space and comments separate from "endobj". Leaves the reader just behind
// that "endobj" and sets `length` to the length of the data: up to the keyword, less the
// end of line (CR LF, LF or CR) before it, so that each way of ending the data gives the
// same bytes. False when no such "endstream" follows.
bool FindStreamEnd(Filters::FilterReader& reader, int64_t start, uint64_t& length);

// Like FindStreamEnd for the first "endstream", whatever follows it (where no "endobj"
// follows any); leaves the reader just behind it.
bool FindFirstEndstream(Filters::FilterReader& reader, int64_t start, uint64_t& length);

} // namespace plx::SDF
